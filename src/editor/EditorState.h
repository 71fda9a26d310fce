// The glyph editor's state: the work strip of the active set, the edit
// window on it, the hover cell, the pen and the painting flags.
#pragma once

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

constexpr int EditColumns = 10;           // width of the edit window in strip columns
constexpr int CursorStripWidth = 167;     // strip columns the overview shows
constexpr int CursorWindowX = CursorStripWidth / 2;  // 83: where column CurPos is drawn
constexpr TColor32 CursorColor = Color32(255, 0, 0, 100);

struct TEditorState {
    TBitmap32 WorkStrip;                          // editable strip of the active set
    int CurPos = 0;                               // left strip column of the edit window
    FontSet ActiveFontSet = FontSet::Main;
    TColor32 StripBackColor = 0;                  // background of the set WorkStrip was built for
    int HoverX = -1, HoverY = -1;                 // hover cell, or -1, -1 for none (the pointer is elsewhere)
    TColor32 PenColor = 0;
    bool FontModified = false;                    // WorkStrip holds painting not yet applied
    bool MouseDrawing = false;                    // a button is held since a press on the edit box
    bool ItalicMode = true;

    bool HasHoverCell() const { return HoverX != -1 && HoverY != -1; }
};
