// What the strip overview and the edit box must show for an editor state,
// worked out from their geometry alone (not from the renderers):
//  * overview: column c of 167 shows strip column CurPos - 83 + c, or the
//    set's background past either end of the strip; columns 83-92 (the
//    edit window) are tinted with the cursor colour; the 167 x 7 picture is
//    stretched onto the box, screen pixel (x, y) showing column
//    x * 167 / width and row y * 7 / height;
//  * edit box: cell (x * 10 / width, y * 7 / height) shows strip pixel
//    (CurPos + column, row), or the pen in the hover cell.
// Tests compare the paint boxes' buffers and the renderers with these.
#pragma once

#include "gfx/Bitmap32.h"

#include <optional>
#include <string>

// What the screen shows of a colour: its colour channels; alpha plays no
// part there.
constexpr TColor32 ShownColor(TColor32 c)
{
    return c & 0x00FFFFFFu;
}

// The colour of overview column `column` (0..166), row `row` (0..6).
TColor32 ExpectedOverviewColumn(const TBitmap32& strip, int curPos, TColor32 back, int column, int row);

// The whole overview at a box size.
TBitmap32 ExpectedOverview(const TBitmap32& strip, int curPos, TColor32 back, int width, int height);

// The whole edit box at a box size; hoverX, hoverY -1 for no hover cell.
TBitmap32 ExpectedEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 pen, int width,
                          int height);

// The edit box as the window shows it, the marks included: ExpectedEditBox,
// then in the italic view each margin cell (strip pixel that holds no font
// pixel: rows 0-1 at strip columns 0 and 1, rows 2-3 at columns 0 and W,
// rows 4-6 at column W, where W is the strip's width - 1) shows the hatch
// (box pixel (x, y) MarginHatchLight when (x + y) div 6 is even, else
// MarginHatchDark) whatever it holds or previews; and each other cell whose
// colour is none of the 16 codes' colours, but the hover cell, shows the
// mark in its top-left 12 x 12 box pixels (a 2-pixel UncodedMarkFrame
// around UncodedMarkFill).
TBitmap32 ExpectedMarkedEditBox(const TBitmap32& strip, bool italic, int curPos, int hoverX, int hoverY, TColor32 pen,
                                int width, int height);

// The keyboard's marks over an expected edit box while the box has the
// keyboard: its outer 2 pixels all round in FocusFrameColor, then a ring of
// 4 pixels inside the cursor cell's own pixels, the outermost
// KeyCursorDark and the other 3 KeyCursorLight. The cell's pixels are the
// box pixels (x, y) with x * 10 div width and y * 7 div height its column
// and row, as a pointer there picks the cell.
struct TKeyboardCursor {
    int X, Y;  // the cursor cell
};
void AddExpectedKeyboardMarks(TBitmap32& box, const TKeyboardCursor& cursor, int width, int height);

// Whether the overview and the edit box, as their buffers hold them, show
// `strip` with the edit window at `curPos` (overview: 500 x 21, edit box:
// 500 x 300, marks and pen preview included): empty when they do, else
// which box differs and where first. A test checks what the user sees with
// it, whatever the session holds.
std::string DifferenceFromShownStrip(const TBitmap32& overviewBuffer, const TBitmap32& editBoxBuffer,
                                     const TBitmap32& strip, bool italic, int curPos, TColor32 back, int hoverX,
                                     int hoverY, TColor32 pen,
                                     const std::optional<TKeyboardCursor>& keyboard = std::nullopt);

// The number of pixels whose colour channels differ (alpha is not shown
// on screen) in the top-left width x height of two pictures, and where the
// first of them is ("x,y"), for a test's message.
int CountShownDifferences(const TBitmap32& shown, const TBitmap32& expected, int width, int height,
                          std::string* first = nullptr);
