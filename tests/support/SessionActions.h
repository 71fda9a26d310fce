// A user's click on the edit box, as the window reports it to the session:
// the pointer moves onto the cell, a press, the click, the release.
#pragma once

#include "editor/EditSession.h"

// Clicks edit-window cell (column 0..9, row 0..6) with the pen as it is.
inline void ClickCell(TEditSession& session, int column, int row)
{
    session.PointerMove(column, row);
    session.PointerPress();
    session.PointerClick();
    session.PointerRelease();
}

// Chooses the pen of palette panel `panel` (0..9), then clicks the cell.
inline void ClickCell(TEditSession& session, int column, int row, int panel)
{
    session.PickPen(panel);
    ClickCell(session, column, row);
}
