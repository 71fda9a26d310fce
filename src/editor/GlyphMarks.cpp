#include "GlyphMarks.h"

#include "EditorState.h"
#include "Views.h"
#include "text/GlyphMap.h"

#include <algorithm>

namespace {

void VerticalLine(TBitmap32& buffer, int x, int top, int bottom)
{
    if (x < 0 || x >= buffer.Width())
        return;
    for (int y = std::max(top, 0); y < std::min(bottom, buffer.Height()); ++y)
        buffer.SetPixel(x, y, GlyphMarkColor);
}

} // namespace

void DrawGlyphMarks(const TGlyphMap* map, FontSet set, bool italic, int curPos, TBitmap32& buffer, int width,
                    int height)
{
    if (!map)
        return;
    const int firstEditable = FontSetLayout(set).FirstEditable;
    for (int row = 0; row < FontHeight; ++row) {
        const int top = FirstPixelOfCell(row, FontHeight, height);
        const int bottom = FirstPixelOfCell(row + 1, FontHeight, height);
        // Edit-box column of font column c in this row: the strip column
        // (c - FirstEditable, moved right by the row's shift in italic)
        // less the edit window's position.
        const int shift = italic ? ItalicShift(row) : 0;
        for (const auto& [id, glyph] : map->Glyphs()) {
            if (glyph.Width <= 0)
                continue;
            const int begin = glyph.X - firstEditable + shift - curPos;  // boundary left of the first cell
            const int end = begin + glyph.Width;                          // boundary right of the last cell
            if (begin >= 0 && begin < EditColumns)
                VerticalLine(buffer, FirstPixelOfCell(begin, EditColumns, width), top, bottom);
            if (end > 0 && end <= EditColumns)
                VerticalLine(buffer, FirstPixelOfCell(end, EditColumns, width) - 1, top, bottom);
        }
    }
}
