// The two font sets of the game and where the editor may touch them.
//
// A FontSet is a byte: 0 names "Main", every other value "Yellow".
// Columns count from 0 at the left of a set's bitmap; rows from 0 at the top.
#pragma once

#include "gfx/Bitmap32.h"

#include <cstdint>

using FontSet = std::uint8_t;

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
