// A user's click on the edit box, as the window reports it to the edit-box
// tool: the pointer moves onto the cell, the press (which paints it), the
// click, the release.
#pragma once

#include "editor/EditBoxTool.h"

// Clicks edit-window cell (column 0..9, row 0..6) with the pen as it is.
inline void ClickCell(TEditBoxTool& tool, int column, int row)
{
    tool.PointerMove(column, row);
    tool.PointerPress(column, row);
    tool.PointerClick();
    tool.PointerRelease();
}

// Chooses the pen of palette panel `panel` (0..9), then clicks the cell.
inline void ClickCell(TEditBoxTool& tool, int column, int row, int panel)
{
    tool.PickPen(panel);
    ClickCell(tool, column, row);
}
