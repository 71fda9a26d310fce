// Text in a font set: splitting UTF-8 text into lines, measuring a line and
// rendering lines into a picture with a glyph map. The editor's text preview
// and quillfont make the same calls, so both show the same pixels.
//
// A line is taken in Unicode normalisation form C before any glyph is looked
// up (an "E" followed by U+0301 is looked up as "É"), so text typed
// decomposed draws as text typed composed; a character that names a column
// in a message has the column of the first character, in the line as given,
// it was composed from.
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
// A line's width is the right edge of its ink, as engines that lay out
// BMFont text measure it: the largest pen + XOffset + Width over the
// characters that draw at least one column (a glyph of Width > 0, or a
// placeholder, which draws MissingGlyphWidth), where the pen is the one the
// character is drawn at; 0 when that is not positive or no character draws
// (an empty line, spaces only). The gap after the last glyph and trailing
// spaces add nothing. Worked: with A at width 2, advance 3 and B at width 3,
// advance 4, "AB " is 6 wide (B drawn at pen 3, ink to column 5; the pen
// ends at 10).
//
// Italic is the game's shear (ItalicShift, FontSet.h): row y of a line moves
// right by ItalicShift(y); an italic line that draws something is its
// upright width + ItalicExtraWidth wide, one that draws nothing 0.
//
// Pictures are as wide as the widest line (at least 1 pixel), so no ink is
// ever cut, and B wherever nothing was drawn. All positions are computed in
// 64 bits: the map's bounds (GlyphMap.h) and the text's size keep every sum
// far from overflow.
#pragma once

#include "GlyphMap.h"

#include "gfx/Bitmap32.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr TColor32 MissingGlyphColor = Color32(0xFF, 0x00, 0xFF);
constexpr int MissingGlyphWidth = 4;   // placeholder columns
constexpr int MissingAdvance = 5;      // pen move after a placeholder
constexpr int MinScale = 1;
constexpr int MaxScale = 8;
// The largest picture RenderLines makes, after scaling: this many columns,
// and no more pixels than the picture reader takes (MaxPicturePixels).
constexpr std::int64_t MaxPictureWidth = 65535;

// Splits UTF-8 text into lines: lines end at LF, a CR right before the LF is
// dropped, and a final newline does not start another line; empty text is
// one empty line. A UTF-8 byte order mark at the very start is dropped.
// Invalid UTF-8 (bad or overlong sequences, surrogates, values past
// 0x10FFFF) throws EInputError "FILE:LINE: invalid UTF-8" with `fileName` as
// given and LINE counted from 1.
std::vector<std::u32string> SplitLines(std::string_view text, const QString& fileName);

// The lines SplitLines gives, one at a time: use(index, line), index from 0,
// the line valid during the call only. The whole text is checked first: an
// invalid one throws as SplitLines does before any call. For scripts of
// thousands of lines, measured one by one without holding them all.
void ForEachLine(std::string_view text, const QString& fileName,
                 const std::function<void(std::size_t, std::u32string_view)>& use);

// The line in normalisation form C (QString::normalized), as the measuring
// and rendering here take it.
std::u32string ComposedLine(std::u32string_view line);

// UTF-8 of code points (for messages such as "'c' is not in the map").
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);

struct TMissingChar {
    int Column;       // 1-based, counted in characters of the line as given
    char32_t Code;    // as composed (form C)
    friend bool operator==(const TMissingChar&, const TMissingChar&) = default;
};

struct TLineMeasure {
    std::int64_t Width = 0;              // pixels, as described above
    std::vector<TMissingChar> Missing;   // in line order
};

// The line's width (upright, or + ItalicExtraWidth when `italic`) and the
// characters the map lacks.
TLineMeasure MeasureLine(const TGlyphMap& map, std::u32string_view line, bool italic = false);

struct TRenderOptions {
    bool Italic = false;
    int Scale = 1;   // MinScale .. MaxScale: every pixel becomes Scale x Scale
};

// A picture RenderLines would refuse: the line (0-based) at which the
// picture of the lines so far first grows too large, and the size the whole
// picture would have.
struct TPictureTooLarge {
    std::size_t Line = 0;
    std::int64_t Width = 0, Height = 0;   // after scaling
    // "the picture would be W x H pixels, more than 65535 pixels wide" (or
    // "more than 67108864 pixels (64 megapixels)").
    std::string Text() const;
};

// Whether RenderLines refuses these lines as too large a picture: wider
// than MaxPictureWidth or more than MaxPicturePixels, after scaling. Measures
// only; nothing is allocated for pixels. A scale out of range throws
// EInputError.
std::optional<TPictureTooLarge> PictureTooLarge(const TGlyphMap& map, const std::vector<std::u32string>& lines,
                                                const TRenderOptions& options = {});

// One line, 7 rows (times Scale). `fontBitmap` is the map's set's font
// bitmap; glyph pixels outside it are not drawn. A scale out of range and a
// picture too large (PictureTooLarge) throw EInputError.
TBitmap32 RenderLine(const TGlyphMap& map, const TBitmap32& fontBitmap, std::u32string_view line,
                     const TRenderOptions& options = {});

// Several lines: line k starts at row k * map.LineHeight(); the picture is as
// wide as the widest line's picture and (lines - 1) * LineHeight() + 7 rows
// high (times Scale), B wherever nothing was drawn. No lines renders as one
// empty line. Refused as RenderLine is.
TBitmap32 RenderLines(const TGlyphMap& map, const TBitmap32& fontBitmap, const std::vector<std::u32string>& lines,
                      const TRenderOptions& options = {});
