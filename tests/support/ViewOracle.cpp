/*
 * Works out, pixel by pixel, what the overview and the edit box should look like, and reports
 * where a shown picture departs from that. Box pixels are mapped back to a strip column and row by
 * integer division. The marked edit box starts from the plain one and paints hatch and marks over
 * it; the keyboard's marks go on last. DifferenceFromShownStrip() runs the whole chain for both
 * boxes at their fixed sizes.
 */
#include "ViewOracle.h"

#include "editor/EditorState.h"
#include "editor/Views.h"
#include "fontdata/Palette.h"

#include <algorithm>
#include <string>

TColor32 ExpectedOverviewColumn(const TBitmap32& strip, int curPos, TColor32 back, int column, int row)
{
    // At curPos 0, column 83 shows strip column 0, while column 82 gives -1 and so the background.
    const int stripColumn = curPos - CursorWindowX + column;
    const TColor32 base = stripColumn >= 0 && stripColumn < strip.Width() ? strip.Pixel(stripColumn, row) : back;
    const bool inWindow = column >= CursorWindowX && column < CursorWindowX + EditColumns;
    return inWindow ? BlendPixel(CursorColor, base) : base;
}

TBitmap32 ExpectedOverview(const TBitmap32& strip, int curPos, TColor32 back, int width, int height)
{
    TBitmap32 picture(width, height);
    // With width 500, x 0 to 2 show column 0 and x 3 is the first pixel of column 1, as 3 * 167 /
    // 500 is 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             ExpectedOverviewColumn(strip, curPos, back, x * CursorStripWidth / width,
                                                    y * FontHeight / height));
    return picture;
}

TBitmap32 ExpectedEditBox(const TBitmap32& strip, int curPos, int hoverX, int hoverY, TColor32 pen, int width,
                          int height)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int column = x * EditColumns / width, row = y * FontHeight / height;
            const bool preview = column == hoverX && row == hoverY;
            // The strip is read with no range check here, so curPos + 9 must lie inside it. A
            // hover of -1 matches no cell.
            picture.SetPixel(x, y, preview ? pen : strip.Pixel(curPos + column, row));
        }
    return picture;
}

namespace {

bool IsItalicMargin(int stripWidth, int x, int row)
{
    const int w = stripWidth - 1;
    if (row <= 1)
        return x == 0 || x == 1;
    if (row <= 3)
        return x == 0 || x == w;
    return x == w;
}

bool HasCode(TColor32 c)
{
    // Alpha is left out on both sides, so a palette colour with another alpha still counts as
    // coded.
    for (int code = 0; code < 16; ++code)
        if (ShownColor(GetColor(code)) == ShownColor(c))
            return true;
    return false;
}

// The first box pixel that shows cell `cell` of `cells` along `size` pixels.
int CellStart(int cell, int cells, int size)
{
    // Searching follows the truncating map exactly: row 1 of 7 over 300 pixels starts at 43,
    // because 42 * 7 / 300 is still 0, while 300 / 7 would give 42.
    int x = 0;
    while (x * cells / size < cell)
        ++x;
    return x;
}

} // namespace

TBitmap32 ExpectedMarkedEditBox(const TBitmap32& strip, bool italic, int curPos, int hoverX, int hoverY, TColor32 pen,
                                int width, int height)
{
    TBitmap32 picture = ExpectedEditBox(strip, curPos, hoverX, hoverY, pen, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int column = x * EditColumns / width, row = y * FontHeight / height;
            // Tested first and ended with continue, so a margin cell shows neither the pen preview
            // nor the uncoded mark. Sums x + y of 0 to 5 are light, 6 to 11 dark.
            if (italic && IsItalicMargin(strip.Width(), curPos + column, row)) {
                picture.SetPixel(x, y, (x + y) / 6 % 2 == 0 ? MarginHatchLight : MarginHatchDark);
                continue;
            }
            if (HasCode(strip.Pixel(curPos + column, row)) || (column == hoverX && row == hoverY))
                continue;
            const int dx = x - CellStart(column, EditColumns, width), dy = y - CellStart(row, FontHeight, height);
            if (dx < 12 && dy < 12)
                picture.SetPixel(x, y, dx < 2 || dy < 2 || dx >= 10 || dy >= 10 ? UncodedMarkFrame : UncodedMarkFill);
        }
    return picture;
}

int CountShownDifferences(const TBitmap32& shown, const TBitmap32& expected, int width, int height,
                          std::string* first)
{
    int count = 0;
    // Scanning row by row makes the first difference the topmost, then the leftmost. count++ comes
    // before the test of the pointer, so counting works without a string to fill; with no
    // difference the string stays untouched.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ShownColor(shown.Pixel(x, y)) != ShownColor(expected.Pixel(x, y)) && count++ == 0 && first)
                *first = std::to_string(x) + "," + std::to_string(y);
    return count;
}

void AddExpectedKeyboardMarks(TBitmap32& box, const TKeyboardCursor& cursor, int width, int height)
{
    // The cell's pixels are those the pointer maps to it.
    int left = width, right = -1, top = height, bottom = -1;
    // left and top are inclusive, right and bottom one past the end: column 3 of 500 pixels gives
    // 150 and 200. A cursor outside the grid leaves the range empty, so just the outer frame is
    // drawn.
    for (int x = 0; x < width; ++x)
        if (x * 10 / width == cursor.X) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    for (int y = 0; y < height; ++y)
        if (y * 7 / height == cursor.Y) {
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The frame comes before the ring, so in a cell at the box's edge the ring covers it.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                box.SetPixel(x, y, FocusFrameColor);
            if (x < left || x >= right || y < top || y >= bottom)
                continue;
            const int ring = std::min({x - left, y - top, right - 1 - x, bottom - 1 - y});
            if (ring == 0)
                box.SetPixel(x, y, KeyCursorDark);
            else if (ring < 4)
                box.SetPixel(x, y, KeyCursorLight);
        }
}

std::string DifferenceFromShownStrip(const TBitmap32& overviewBuffer, const TBitmap32& editBoxBuffer,
                                     const TBitmap32& strip, bool italic, int curPos, TColor32 back, int hoverX,
                                     int hoverY, TColor32 pen, const std::optional<TKeyboardCursor>& keyboard)
{
    std::string first;
    if (const int n = CountShownDifferences(overviewBuffer, ExpectedOverview(strip, curPos, back, 500, 21), 500, 21,
                                            &first);
        n > 0)
        return std::to_string(n) + " overview pixels differ, the first at " + first;
    TBitmap32 box = ExpectedMarkedEditBox(strip, italic, curPos, hoverX, hoverY, pen, 500, 300);
    if (keyboard)
        AddExpectedKeyboardMarks(box, *keyboard, 500, 300);
    if (const int n = CountShownDifferences(editBoxBuffer, box, 500, 300, &first); n > 0)
        return std::to_string(n) + " edit box pixels differ, the first at " + first;
    return {};
}
