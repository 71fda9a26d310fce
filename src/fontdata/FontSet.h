// The two font sets of the game and where the editor may touch them.
//
// A font set is named by a byte wherever one comes in from outside (the
// selector's item index, a fuzzer's input): 0 names Main, every other value
// Yellow. FontSetOfByte makes that one rule; past it the set is a FontSet.
// Columns count from 0 at the left of a set's bitmap; rows from 0 at the top.
#pragma once

#include "gfx/Bitmap32.h"

#include <array>
#include <cstdint>

enum class FontSet : std::uint8_t { Main = 0, Yellow = 1 };

constexpr FontSet FontSetOfByte(std::uint8_t value)
{
    return value == 0 ? FontSet::Main : FontSet::Yellow;
}

// Both sets, Main first: the order of the exchange picture and of the ROM.
constexpr std::array<FontSet, 2> AllFontSets{FontSet::Main, FontSet::Yellow};

constexpr int FontHeight = 7;

struct TFontSetLayout {
    const char* Name;       // "Main" or "Yellow"
    int Width;              // pixels a row
    int BytesPerRow;        // Width / 2: two 4-bit pixels a byte
    int Bytes;              // BytesPerRow * FontHeight
    int FirstEditable;      // first column the editor shows
    int EditableWidth;      // W: number of editable columns
    TColor32 BackColor;     // fill of the work strip's margins
};

// Main: 392 x 7, editable columns 7-388, background code F.
// Yellow: 368 x 7, editable columns 7-365, background code C.
const TFontSetLayout& FontSetLayout(FontSet set);

// The game's italic shear: row `row` (0..6) of upright text moves right by
// ItalicShift(row) pixels: rows 0-1 by 2, rows 2-3 by 1, rows 4-6 stay. A
// sheared line is ItalicExtraWidth columns wider than the upright one.
int ItalicShift(int row);
constexpr int ItalicExtraWidth = 2;
