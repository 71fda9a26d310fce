// Text in a font set: splitting UTF-8 text into lines, measuring a line and
// rendering lines into a picture with a glyph map. The editor's text preview
// and quillfont make the same calls, so both show the same pixels.
//
// The pen starts at 0 for each line. For each character c the kerning of
// (previous character, c) is added to the pen. A character in the map draws
// every pixel (X + i, y), i < Width, y < 7, of the font bitmap whose colour
// is not the set's background B (red, green and blue compared) at
// (pen + XOffset + i, y), later characters over earlier ones; then the pen
// moves by XAdvance. A character not in the map draws a placeholder: columns
// pen .. pen + 3 of all 7 rows in MissingGlyphColor; the pen moves by
// MissingAdvance. Pixels left of column 0 are dropped.
//
// A line's width is its final pen position, or 0 when that is negative (a
// kerning may pull the pen back past the start). Its picture is as wide as
// the larger of the width and one past the rightmost drawn column, and at
// least 1 pixel, filled with B where nothing was drawn.
//
// Italic is the game's shear (ItalicShift, FontSet.h): row y of a line moves
// right by ItalicShift(y), the picture grows by ItalicExtraWidth, and what
// the shear leaves uncovered is B. An italic line's width is the upright
// width + ItalicExtraWidth.
#pragma once

#include "GlyphMap.h"

#include "gfx/Bitmap32.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr TColor32 MissingGlyphColor = Color32(0xFF, 0x00, 0xFF);
constexpr int MissingGlyphWidth = 4;   // placeholder columns
constexpr int MissingAdvance = 5;      // pen move after a placeholder
constexpr int MinScale = 1;
constexpr int MaxScale = 8;

// Splits UTF-8 text into lines: lines end at LF, a CR right before the LF is
// dropped, and a final newline does not start another line; empty text is
// one empty line. A UTF-8 byte order mark at the very start is dropped.
// Invalid UTF-8 (bad or overlong sequences, surrogates, values past
// 0x10FFFF) throws EInputError "FILE:LINE: invalid UTF-8" with `fileName` as
// given and LINE counted from 1.
std::vector<std::u32string> SplitLines(std::string_view text, const QString& fileName);

// The code points of UTF-8 `text`, or nothing when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// UTF-8 of code points (for messages such as "'c' is not in the map").
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);

struct TMissingChar {
    int Column;       // 1-based, counted in characters
    char32_t Code;
    friend bool operator==(const TMissingChar&, const TMissingChar&) = default;
};

struct TLineMeasure {
    int Width = 0;                       // pixels, as described above
    std::vector<TMissingChar> Missing;   // in line order
};

// The line's width (upright, or + ItalicExtraWidth when `italic`) and the
// characters the map lacks.
TLineMeasure MeasureLine(const TGlyphMap& map, std::u32string_view line, bool italic = false);

struct TRenderOptions {
    bool Italic = false;
    int Scale = 1;   // MinScale .. MaxScale: every pixel becomes Scale x Scale
};

// One line, 7 rows (times Scale). `fontBitmap` is the map's set's font
// bitmap; glyph pixels outside it are not drawn. A scale out of range throws
// EInputError.
TBitmap32 RenderLine(const TGlyphMap& map, const TBitmap32& fontBitmap, std::u32string_view line,
                     const TRenderOptions& options = {});

// Several lines: line k starts at row k * map.LineHeight(); the picture is as
// wide as the widest line's picture and (lines - 1) * LineHeight() + 7 rows
// high (times Scale), B wherever nothing was drawn. No lines renders as one
// empty line.
TBitmap32 RenderLines(const TGlyphMap& map, const TBitmap32& fontBitmap, const std::vector<std::u32string>& lines,
                      const TRenderOptions& options = {});
