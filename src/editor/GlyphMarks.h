// Where mapped glyphs begin and end, marked over the edit box: drawn onto
// the edit box's buffer after RenderEditBox, as a thin line of
// GlyphMarkColor on the cell boundary before a glyph's first column and
// after its last. The cells' own pixels are shown as RenderEditBox drew
// them; only the one-pixel columns on those boundaries are covered.
#pragma once

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

class TGlyphMap;

// No palette colour, no code's colour and no set's background has it.
constexpr TColor32 GlyphMarkColor = Color32(0, 160, 255);

// Marks the glyphs of `map` (nothing when null; glyphs of width 0 draw no
// mark) for the edit window at strip column `curPos` of `set`'s strip in
// the `italic` view, on the top-left width x height of `buffer` where the
// 10 x 7 cells are stretched as RenderEditBox stretches them. In the italic
// view each row band's marks move with the band's shift. A boundary at the
// box's left edge is marked in the first pixel column right of it, one at
// the right edge in the last pixel column left of it; a glyph starting on
// the boundary where another ends gets both lines.
void DrawGlyphMarks(const TGlyphMap* map, FontSet set, bool italic, int curPos, TBitmap32& buffer, int width,
                    int height);
