/*
 * Stretches small pictures, one pixel per cell, onto the paint boxes' buffers and turns pointer
 * positions back into cells. Marks are drawn after the stretch, at box resolution, between cell
 * edges from FirstPixelOfCell. That function inverts PointerToCell's division, so a mark stays on
 * the box pixels that the pointer maps to its cell.
 */
#include "Views.h"

#include <algorithm>
#include <cstdint>

void RenderOverview(const TBitmap32& strip, int curPos, TColor32 backColor, TBitmap32& cursorStrip,
                    TBitmap32& buffer, int width, int height)
{
    cursorStrip.SetSize(CursorStripWidth, FontHeight);
    cursorStrip.Clear(backColor);
    // Strip column curPos lands at CursorWindowX: with curPos 20, strip column 0 goes to 83 - 20 =
    // 63. Places the strip doesn't reach keep backColor.
    strip.DrawTo(cursorStrip, CursorWindowX - curPos, 0);

    // The cursor window: a 10 x 7 patch of the cursor colour, blended.
    TBitmap32 window(EditColumns, FontHeight);
    window.Clear(CursorColor);
    window.DrawMode = TDrawMode::dmBlend;
    window.DrawTo(cursorStrip, CursorWindowX, 0);

    cursorStrip.DrawTo(buffer, TRect{0, 0, width, height}, cursorStrip.BoundsRect());
}

void RenderEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 penColor,
                   TBitmap32& buffer, int width, int height)
{
    TBitmap32 window(EditColumns, FontHeight);
    strip.DrawTo(window, window.BoundsRect(), TRect{curPos, 0, curPos + EditColumns, FontHeight});
    // The preview goes into the temporary window, so the strip keeps its pixel, and before the
    // stretch, so it fills the whole cell.
    if (hoverX != -1 && hoverY != -1)
        window.SetPixel(hoverX, hoverY, penColor);
    window.DrawTo(buffer, TRect{0, 0, width, height}, window.BoundsRect());
}

int FirstPixelOfCell(int cell, int cells, int size)
{
    // Division rounded up, in 64 bits so the product can't overflow. With 10 cells over 64 pixels,
    // cell 3 starts at (192 + 9) / 10 = 20: 20 * 10 / 64 is 3, while 19 gives 2. For cell == cells
    // the result is size, so cell + 1 always yields an exclusive end.
    return int((std::int64_t(cell) * size + cells - 1) / cells);
}

void RenderMarkedEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 penColor,
                         const TEditWindowMarks& marks, TBitmap32& buffer, int width, int height)
{
    RenderEditBox(strip, curPos, hoverX, hoverY, penColor, buffer, width, height);
    for (int row = 0; row < FontHeight; ++row)
        for (int column = 0; column < EditColumns; ++column) {
            const TCellMark mark = marks[std::size_t(row * EditColumns + column)];
            if (mark == TCellMark::None || (mark == TCellMark::Uncoded && column == hoverX && row == hoverY))
                continue;
            const int left = FirstPixelOfCell(column, EditColumns, width);
            const int right = FirstPixelOfCell(column + 1, EditColumns, width);
            const int top = FirstPixelOfCell(row, FontHeight, height);
            const int bottom = FirstPixelOfCell(row + 1, FontHeight, height);
            if (mark == TCellMark::Margin) {
                // Stripes of MarginHatchStripe pixels along x + y, filled
                // as runs of a row (a paint event draws up to six such
                // cells of 50 x 43 pixels).
                for (int y = top; y < bottom; ++y) {
                    // The runs are written straight into the row, so the buffer must hold at least
                    // width x height pixels.
                    TColor32* line = buffer.ScanLine(y);
                    // The cell may start inside a stripe, so the first run is only what is left of
                    // it. For left + y = 53, 53 / 6 = 8 is even: one light pixel, then six dark
                    // ones.
                    bool light = (left + y) / MarginHatchStripe % 2 == 0;
                    int run = MarginHatchStripe - (left + y) % MarginHatchStripe;
                    for (int x = left; x < right; x += run, run = MarginHatchStripe, light = !light)
                        std::fill_n(line + x, std::min(run, right - x), light ? MarginHatchLight : MarginHatchDark);
                }
                continue;
            }
            // In a box with small cells the mark shrinks to stay inside its cell; at 4 pixels or
            // fewer only the frame shows.
            const int size = std::min({UncodedMarkSize, right - left, bottom - top});
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const bool frame = x < UncodedMarkFrameWidth || y < UncodedMarkFrameWidth
                                       || x >= size - UncodedMarkFrameWidth || y >= size - UncodedMarkFrameWidth;
                    buffer.SetPixel(left + x, top + y, frame ? UncodedMarkFrame : UncodedMarkFill);
                }
        }
}

void DrawKeyboardMarks(int cursorX, int cursorY, TBitmap32& buffer, int width, int height)
{
    const auto frame = [&](int left, int top, int right, int bottom, int thickness, auto colorAt) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                // Distance to the nearest edge, 0 on the outermost pixels. A rectangle thinner
                // than twice the thickness is filled completely.
                const int depth = std::min({x - left, y - top, right - 1 - x, bottom - 1 - y});
                if (depth < thickness)
                    buffer.SetPixel(x, y, colorAt(depth));
            }
    };
    frame(0, 0, width, height, FocusFrameWidth, [](int) { return FocusFrameColor; });
    if (cursorX < 0 || cursorX >= EditColumns || cursorY < 0 || cursorY >= FontHeight)
        return;
    frame(FirstPixelOfCell(cursorX, EditColumns, width), FirstPixelOfCell(cursorY, FontHeight, height),
          FirstPixelOfCell(cursorX + 1, EditColumns, width), FirstPixelOfCell(cursorY + 1, FontHeight, height),
          KeyCursorWidth, [](int depth) { return depth == 0 ? KeyCursorDark : KeyCursorLight; });
}

TCell PointerToCell(int x, int y, int width, int height)
{
    // An empty box counts as one pixel, which avoids dividing by zero.
    const int w = std::max(width, 1), h = std::max(height, 1);
    int cx = int(std::int64_t(x) * EditColumns / w);
    int cy = int(std::int64_t(y) * FontHeight / h);
    if (cx > EditColumns - 1) cx = EditColumns - 1;
    if (cy > FontHeight - 1) cy = FontHeight - 1;
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    return {cx, cy};
}

int PointerToOverviewColumn(int x, int width)
{
    // Counts columns of the cursor strip, where curPos stands at 83: x = 200 in a box 334 wide
    // gives 100, which is strip column curPos + 17.
    const int column = int(std::int64_t(x) * CursorStripWidth / std::max(width, 1));
    return std::clamp(column, 0, CursorStripWidth - 1);
}
