/*
 * Drives the form's document and tool through one fixed sequence of calls whose order matters: the
 * new glyph is set before the switch to Yellow, where the last press lands.
 */
#include "RecoveryScript.h"

#include "MainUnit.h"
#include "text/GlyphMap.h"

void PaintAndEditTheMap(TMainForm& form)
{
    TDocument& doc = form.Document();
    TEditBoxTool& tool = form.Tool();
    doc.ScrollTo(30);
    tool.PickPen(3);
    tool.PointerPress(2, 3);
    tool.PointerMove(3, 3);
    tool.PointerMove(4, 4);
    tool.PointerRelease();
    doc.SetGlyph(FontSet::Main, TGlyph{U'Q', 40, 5, 6, 0});
    doc.SelectFontSet(FontSet::Yellow);
    doc.SetItalic(false);
    doc.ScrollTo(44);
    tool.PickPen(6);
    tool.PointerPress(1, 1);
    tool.PointerRelease();
    tool.PointerLeave();
}
