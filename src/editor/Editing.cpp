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

bool PaintHoverCell(TEditorState& ed)
{
    bool wrote = false;
    if (ed.HasHoverCell()) {
        ed.WorkStrip.SetPixel(ed.CurPos + ed.HoverX, ed.HoverY, ed.PenColor);
        wrote = true;
    }
    ed.FontModified = true;
    return wrote;
}
