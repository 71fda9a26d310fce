// Finding a set's glyphs in its font bitmap, to start a glyph map from.
//
// Only the set's editable columns take part (FontSetLayout: FirstEditable
// .. FirstEditable + EditableWidth - 1; Main 7-388, Yellow 7-365).
#pragma once

#include "GlyphMap.h"

#include "gfx/Bitmap32.h"

#include <string>

constexpr int DefaultSpaceAdvance = 3;

// Two pixels of the same colour as the text tools compare them: red, green
// and blue; alpha plays no part.
constexpr bool RgbEqual(TColor32 a, TColor32 b)
{
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}

// Whether all 7 pixels of `column` (a column of `fontBitmap`) have the
// background colour of the set `layout` describes: an empty column.
bool IsEmptyColumn(const TBitmap32& fontBitmap, const TFontSetLayout& layout, int column);

enum class TDetectMode {
    // A column is empty when all 7 of its pixels have the set's background
    // colour (red, green and blue compared; alpha plays no part). Each
    // maximal run of non-empty columns is one glyph, in strip order.
    Gaps,
    // Fixed cells of CellWidth columns from the first editable column; only
    // whole cells inside the editable columns count.
    Cells,
};

struct TDetectOptions {
    TDetectMode Mode = TDetectMode::Gaps;
    int Gap = 1;                      // by gaps: xadvance = width + Gap; >= 0
    int CellWidth = 0;                // by cells: N >= 1; width = xadvance = N
    int SpaceAdvance = DefaultSpaceAdvance;  // the added space's xadvance; >= 0
    int LineHeight = DefaultLineHeight;      // the map's line height
};

struct TDetectResult {
    TGlyphMap Map;
    int Found = 0;   // F: runs found (by gaps), or whole cells (by cells)
    int Given = 0;   // C: characters given
    // By gaps: F != C; by cells: C > F. The map then holds the first
    // min(F, C) glyphs.
    bool Mismatch = false;
};

// "glyphs: F found, C characters given", the line a caller prints for a
// mismatch.
std::string MismatchText(const TDetectResult& result);

// Detects a map for `set` from its font bitmap: glyph i takes the i-th of
// `characters`. A space (x = FirstEditable, width 0, xadvance SpaceAdvance)
// is added unless `characters` lists one itself (which then gets a glyph
// only when it is among the first min(F, C)); the added space is not
// counted in F or C. Refused with EInputError: a character given twice
// (naming it), a character that is not a Unicode scalar value, a negative
// gap or space advance, a cell width below 1. A bitmap of another size than
// the set's throws EInternalError.
TDetectResult DetectGlyphMap(const TBitmap32& fontBitmap, FontSet set, const std::u32string& characters,
                             const TDetectOptions& options = {});
