// Rendering of the strip overview and the magnified edit box into the paint
// boxes' buffers, and the mapping from a pointer position to an edit cell.
#pragma once

#include "EditorState.h"
#include "gfx/Bitmap32.h"

// Rebuilds `cursorStrip` (167 x 7): the set's background, the strip drawn with
// column CurPos at x = 83, and the translucent red cursor window blended over
// x = 83..92. Then stretches it onto the top-left width x height of `buffer`.
void RenderOverview(const TBitmap32& strip, int curPos, TColor32 backColor, TBitmap32& cursorStrip,
                    TBitmap32& buffer, int width, int height);

// Stretches the 10 x 7 edit window (strip columns curPos .. curPos+9) onto the
// top-left width x height of `buffer`, with the pen colour previewed in the
// hover cell when there is one (hoverX and hoverY not -1).
void RenderEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 penColor,
                   TBitmap32& buffer, int width, int height);

struct TCell {
    int X, Y;  // column 0..9, row 0..6
    friend constexpr bool operator==(const TCell&, const TCell&) = default;
};

// The cell that the edit box shows under pixel (x, y) of a box of the given
// size: column = x * 10 div width, row = y * 7 div height (truncating toward
// zero), clamped into 0..9 and 0..6. Positions outside the box (a drag that
// left it) land on the nearest edge cell.
TCell PointerToCell(int x, int y, int width, int height);

// The overview column (0..166) that the overview shows under pixel x of a
// box `width` pixels wide: x * 167 div width, clamped.
int PointerToOverviewColumn(int x, int width);
