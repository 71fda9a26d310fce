#include "ViewOracle.h"

#include "editor/EditorState.h"

#include <string>

TColor32 ExpectedOverviewColumn(const TBitmap32& strip, int curPos, TColor32 back, int column, int row)
{
    const int stripColumn = curPos - CursorWindowX + column;
    const TColor32 base = stripColumn >= 0 && stripColumn < strip.Width() ? strip.Pixel(stripColumn, row) : back;
    const bool inWindow = column >= CursorWindowX && column < CursorWindowX + EditColumns;
    return inWindow ? BlendPixel(CursorColor, base) : base;
}

TBitmap32 ExpectedOverview(const TBitmap32& strip, int curPos, TColor32 back, int width, int height)
{
    TBitmap32 picture(width, height);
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
            picture.SetPixel(x, y, preview ? pen : strip.Pixel(curPos + column, row));
        }
    return picture;
}

int CountShownDifferences(const TBitmap32& shown, const TBitmap32& expected, int width, int height,
                          std::string* first)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ShownColor(shown.Pixel(x, y)) != ShownColor(expected.Pixel(x, y)) && count++ == 0 && first)
                *first = std::to_string(x) + "," + std::to_string(y);
    return count;
}
