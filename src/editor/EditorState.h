// The edit window's and the overview's geometry, in strip columns.
#pragma once

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

constexpr int EditColumns = 10;           // width of the edit window in strip columns
constexpr int CursorStripWidth = 167;     // strip columns the overview shows
constexpr int CursorWindowX = CursorStripWidth / 2;  // 83: where column CurPos is drawn
constexpr TColor32 CursorColor = Color32(255, 0, 0, 100);
