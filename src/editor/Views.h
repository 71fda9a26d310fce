// Rendering of the strip overview and the magnified edit box into the paint
// boxes' buffers, and the mapping from a pointer position to an edit cell.
#pragma once

#include "EditorState.h"
#include "gfx/Bitmap32.h"

#include <array>
#include <cstdint>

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

// What an edit-box cell shows besides its pixel.
enum class TCellMark : std::uint8_t {
    None,
    Margin,   // the cell holds no font pixel (an italic margin): a hatch
    Uncoded,  // the pixel's colour has no code, so a save refuses it: a mark
};
// One mark a cell of the edit window, row by row: index row * 10 + column.
using TEditWindowMarks = std::array<TCellMark, EditColumns * FontHeight>;

// The hatch of a margin cell and the mark of a cell without a code. None of
// these colours is the colour of a code, so neither can be taken for a
// pixel. Box pixel (x, y) of a margin cell is MarginHatchLight when
// (x + y) div 6 is even, else MarginHatchDark: diagonal stripes. The mark
// covers the top-left 12 x 12 box pixels of its cell: a 2-pixel frame of
// UncodedMarkFrame around UncodedMarkFill.
constexpr TColor32 MarginHatchLight = Color32(255, 255, 255);
constexpr TColor32 MarginHatchDark = Color32(112, 128, 144);
constexpr TColor32 UncodedMarkFrame = Color32(255, 255, 255);
constexpr TColor32 UncodedMarkFill = Color32(255, 0, 0);
constexpr int MarginHatchStripe = 6;
constexpr int UncodedMarkSize = 12;
constexpr int UncodedMarkFrameWidth = 2;

// RenderEditBox, then the marks: a margin cell shows the hatch, whatever
// its pixel and the pen preview; a cell whose colour has no code shows the
// mark, except the hover cell, which previews the pen.
void RenderMarkedEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 penColor,
                         const TEditWindowMarks& marks, TBitmap32& buffer, int width, int height);

// The keyboard's marks over the edit box while it has the keyboard: a
// focus frame of FocusFrameWidth pixels around the whole box, and the cell
// cursor, a frame around the cursor's cell (its outer pixel KeyCursorDark,
// the KeyCursorWidth - 1 inside KeyCursorLight), visible on every colour.
// Neither colour is a code's colour.
constexpr TColor32 FocusFrameColor = Color32(0, 120, 215);
constexpr TColor32 KeyCursorDark = Color32(16, 16, 16);
constexpr TColor32 KeyCursorLight = Color32(250, 250, 250);
constexpr int FocusFrameWidth = 2;
constexpr int KeyCursorWidth = 4;
void DrawKeyboardMarks(int cursorX, int cursorY, TBitmap32& buffer, int width, int height);

struct TCell {
    int X, Y;  // column 0..9, row 0..6
    friend constexpr bool operator==(const TCell&, const TCell&) = default;
};

// The cell that the edit box shows under pixel (x, y) of a box of the given
// size: column = x * 10 div width, row = y * 7 div height (truncating toward
// zero), clamped into 0..9 and 0..6. Positions outside the box (a drag that
// left it) land on the nearest edge cell.
TCell PointerToCell(int x, int y, int width, int height);

// The first box pixel of cell `cell` along an axis of `size` pixels split
// into `cells`: the least x with x * cells div size == cell (PointerToCell's
// mapping, which the stretched picture follows).
int FirstPixelOfCell(int cell, int cells, int size);

// The overview column (0..166) that the overview shows under pixel x of a
// box `width` pixels wide: x * 167 div width, clamped.
int PointerToOverviewColumn(int x, int width);
