/*
 * Carries a font set's pixels out to the editable work strip and back; painting done in between
 * reaches the font bitmap only once the strip is applied.
 */
#include "Editing.h"

#include "WorkStrip.h"

void BuildStripFor(TEditorState& ed, const TFontData& fonts, FontSet set)
{
    BuildWorkStrip(fonts.FontBitmap(set), set, ed.ItalicMode, ed.WorkStrip);
    ed.StripBackColor = FontSetLayout(set).BackColor;
}

void ApplyStripTo(const TEditorState& ed, TFontData& fonts, FontSet set)
{
    ApplyWorkStrip(ed.WorkStrip, set, ed.ItalicMode, fonts.FontBitmap(set));
}

int CurPosMax(const TEditorState& ed)
{
    return ed.WorkStrip.Width() - EditColumns;
}

bool PaintHoverCell(TEditorState& ed, TStroke* stroke)
{
    bool wrote = false;
    if (ed.HasHoverCell()) {
        // The hover cell is relative to the edit window: CurPos 20 and HoverX 3 give strip column
        // 23.
        const int x = ed.CurPos + ed.HoverX, y = ed.HoverY;
        // Recorded before the write, while the strip still holds the old colour.
        if (stroke)
            stroke->Record(x, y, ed.WorkStrip.Pixel(x, y), ed.PenColor);
        ed.WorkStrip.SetPixel(x, y, ed.PenColor);
        wrote = true;
    }
    ed.FontModified = true;
    return wrote;
}
