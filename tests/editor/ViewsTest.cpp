// The strip overview with its cursor window, the magnified edit box, and the
// mapping from a pointer position to an edit cell.
#include "editor/Views.h"
#include "editor/WorkStrip.h"
#include "support/ViewOracle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Renders the overview and the edit box from a strip of random pixels and compares them, pixel by
// pixel, with values worked out from that strip. The Views fixture builds the strip before each
// test; its Overview helper draws through cursorStrip, 167 columns at one pixel per font pixel,
// into buffer, the 500 x 21 screen picture. EditBox reuses the fixture for the 500 x 300 magnified
// picture. The PointerToCell tests need no strip and hold the pointer mapping to the same cell
// borders that the edit box test expects.
constexpr TColor32 MainBack = Color32(232, 228, 232);

// A strip pixel under the cursor window (red 255, green 0, blue 0, alpha 100).
TColor32 Tinted(TColor32 c)
{
    return BlendPixel(CursorColor, c);
}

// All 32 bits of a pixel are random, alpha included, so a drawing that blends or resets alpha in a
// plain copy gives a mismatch. The fixed seed makes a failure repeatable.
TBitmap32 NoiseBitmap(int w, int h, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    TBitmap32 bmp(w, h);
    for (int i = 0; i < w * h; ++i)
        bmp.Bits()[i] = TColor32(rng());
    return bmp;
}

// Main italic strip (383 x 7) built from a random font.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildWorkStrip(NoiseBitmap(392, 7, 1), FontSet::Main, true, strip);
        ASSERT_EQ(strip.Width(), 383);
    }
    // curPos is the strip column at the left edge of the ten-column cursor window, which starts at
    // overview column 83. Column c therefore shows strip column curPos + c - 83: at curPos 200,
    // column 0 shows 117 and column 166 shows 283.
    void Overview(int curPos)
    {
        buffer.SetSize(500, 21);
        RenderOverview(strip, curPos, MainBack, cursorStrip, buffer, 500, 21);
    }
    // What overview column c (0..166) shows, from the strip directly.
    TColor32 OverviewColumn(int curPos, int c, int row) const
    {
        return ExpectedOverviewColumn(strip, curPos, MainBack, c, row);
    }

    TBitmap32 strip;
    TBitmap32 cursorStrip{CursorStripWidth, FontHeight};
    TBitmap32 buffer;
};

TEST_F(Views, OverviewMatchesTheStripAtEveryPosition)
{
    // The positions sit on both sides of the edges. At 82, overview column 0 falls on strip column
    // -1 and is background; at 83 it reaches strip column 0. At 372, column 93 shows the last
    // strip column, 382; at 373 it is past the end.
    for (int curPos : {0, 1, 82, 83, 200, 372, 373}) {
        Overview(curPos);
        ASSERT_EQ(cursorStrip.Width(), 167);
        ASSERT_EQ(cursorStrip.Height(), 7);
        for (int y = 0; y < 7; ++y)
            for (int c = 0; c < 167; ++c)
                ASSERT_EQ(cursorStrip.Pixel(c, y), OverviewColumn(curPos, c, y)) << "curPos " << curPos << " column " << c;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 500; ++x)
                ASSERT_EQ(buffer.Pixel(x, y), OverviewColumn(curPos, x * 167 / 500, y / 3))
                    << "curPos " << curPos << " screen " << x << "," << y;
    }
}

TEST_F(Views, CursorWindowCoversScreenColumns249To278)
{
    for (int curPos : {0, 150, 373}) {
        Overview(curPos);
        for (int y = 0; y < 21; ++y) {
            // Ten columns of three pixels: 249 * 167 / 500 is 83 and 278 * 167 / 500 is 92, while
            // 248 and 279 give 82 and 93.
            for (int x = 249; x <= 278; ++x)
                ASSERT_EQ(buffer.Pixel(x, y), Tinted(strip.Pixel(curPos + (x - 249) / 3, y / 3)))
                    << "curPos " << curPos << " screen " << x << "," << y;
            // Just outside the window the colours are untinted.
            EXPECT_EQ(buffer.Pixel(279, y), OverviewColumn(curPos, 93, y / 3));
            EXPECT_EQ(buffer.Pixel(248, y), OverviewColumn(curPos, 82, y / 3));
        }
    }
}

TEST_F(Views, OverviewAtStartShowsBackgroundLeftOfTheWindow)
{
    Overview(0);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x <= 248; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), MainBack) << x << "," << y;
        EXPECT_EQ(buffer.Pixel(279, y), strip.Pixel(10, y / 3));
    }
}

TEST_F(Views, OverviewAtEndShowsBackgroundRightOfTheWindow)
{
    Overview(373);
    int columns = 0;
    // The window itself holds strip columns 373 to 382, so everything right of it lies past the
    // strip.
    for (int c = 93; c < 167; ++c, ++columns)
        for (int y = 0; y < 7; ++y)
            ASSERT_EQ(cursorStrip.Pixel(c, y), MainBack) << c << "," << y;
    EXPECT_EQ(columns, 74);
    for (int y = 0; y < 21; ++y) {
        for (int x = 279; x < 500; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), MainBack) << x << "," << y;
        EXPECT_EQ(buffer.Pixel(278, y), Tinted(strip.Pixel(382, y / 3)));
    }
}

TEST_F(Views, LastOverviewColumnIsTwoPixelsWide)
{
    Overview(200);
    for (int y = 0; y < 21; ++y) {
        // 167 columns of three pixels would need 501, one more than the box has, so column 166
        // gets only x 498 and 499.
        const TColor32 last = strip.Pixel(200 + 83, y / 3);
        EXPECT_EQ(buffer.Pixel(498, y), last);
        EXPECT_EQ(buffer.Pixel(499, y), last);
        EXPECT_EQ(buffer.Pixel(497, y), strip.Pixel(200 + 82, y / 3));
    }
}

TEST_F(Views, OverviewLeavesTheBufferBeyondTheBoxAlone)
{
    // The buffer is larger than the box in both directions and starts as noise, so a stray write
    // beyond the box shows up whatever colour it has.
    const TBitmap32 before = NoiseBitmap(520, 30, 2);
    buffer = before;
    RenderOverview(strip, 10, MainBack, cursorStrip, buffer, 500, 21);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 520; ++x)
            if (x >= 500 || y >= 21)
                ASSERT_EQ(buffer.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
            else
                ASSERT_EQ(buffer.Pixel(x, y), OverviewColumn(10, x * 167 / 500, y / 3)) << x << "," << y;
}

// A hover coordinate of -1 means no cell on that axis; either one being -1 turns the preview off.
struct TEditBoxCase {
    int CurPos, HoverX, HoverY;
};

void PrintTo(const TEditBoxCase& c, std::ostream* os)
{
    *os << "curPos " << c.CurPos << " hover " << c.HoverX << "," << c.HoverY;
}

// Views already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditBox : public Views, public ::testing::WithParamInterface<TEditBoxCase> {};

TEST_P(EditBox, CellsOfFiftyColumnsAndFixedRows)
{
    const TEditBoxCase& c = GetParam();
    // 300 does not divide by 7: a row starts at the first y where y * 7 / 300 reaches its number,
    // which makes six rows 43 high and the last 42. The eighth entry closes the last row.
    const int rowStarts[] = {0, 43, 86, 129, 172, 215, 258, 300};
    // With alpha 0 the pen is visible in the result only if it is stored as it is, not blended.
    const TColor32 pen = Color32(12, 34, 56, 0);
    buffer.SetSize(500, 300);
    const TBitmap32 before = strip;
    RenderEditBox(strip, c.CurPos, c.HoverX, c.HoverY, pen, buffer, 500, 300);
    const bool preview = c.HoverX != -1 && c.HoverY != -1;
    int penPixels = 0;
    for (int row = 0; row < 7; ++row)
        for (int y = rowStarts[row]; y < rowStarts[row + 1]; ++y)
            for (int x = 0; x < 500; ++x) {
                const int col = x / 50;
                const bool hover = preview && col == c.HoverX && row == c.HoverY;
                penPixels += hover;
                ASSERT_EQ(buffer.Pixel(x, y), hover ? pen : strip.Pixel(c.CurPos + col, row)) << x << "," << y;
            }
    // Proves that the loop met the hovered cell: hover 4,2 gives 50 * 43 = 2150 pen pixels, a cell
    // in row 6 gives 50 * 42 = 2100.
    EXPECT_EQ(penPixels, preview ? 50 * (rowStarts[c.HoverY + 1] - rowStarts[c.HoverY]) : 0);
    EXPECT_TRUE(strip == before) << "the preview must not reach the strip";
}

INSTANTIATE_TEST_SUITE_P(Views, EditBox,
                         ::testing::Values(TEditBoxCase{37, 4, 2}, TEditBoxCase{0, 0, 0}, TEditBoxCase{373, 9, 6},
                                           TEditBoxCase{120, 9, 0}, TEditBoxCase{37, -1, -1}, TEditBoxCase{37, -1, 3},
                                           TEditBoxCase{37, 3, -1}));

struct TPointerCase {
    int X, Y, Width, Height;
    TCell Cell;
};

TEST(PointerToCell, MapsAndClamps)
{
    // Pairs of points lie on either side of a border: y 85 gives 595 / 300 = 1, y 86 gives 602 /
    // 300 = 2. Points outside the box clamp to the nearest cell. For the largest int, scaling by
    // 10 or 7 in int before clamping would overflow.
    const TPointerCase cases[] = {
        {0, 0, 500, 300, {0, 0}},       {49, 42, 500, 300, {0, 0}},     {50, 43, 500, 300, {1, 1}},
        {449, 257, 500, 300, {8, 5}},   {450, 258, 500, 300, {9, 6}},   {499, 299, 500, 300, {9, 6}},
        {250, 85, 500, 300, {5, 1}},    {250, 86, 500, 300, {5, 2}},    {-1, -1, 500, 300, {0, 0}},
        {-49, -42, 500, 300, {0, 0}},   {-5000, 150, 500, 300, {0, 3}}, {500, 300, 500, 300, {9, 6}},
        {9000, -7, 500, 300, {9, 0}},   {120, 9999, 500, 300, {2, 6}},  {99, 171, 1000, 600, {0, 1}},
        {100, 172, 1000, 600, {1, 2}},  {2147483647, 2147483647, 500, 300, {9, 6}},
    };
    for (const auto& c : cases) {
        const TCell cell = PointerToCell(c.X, c.Y, c.Width, c.Height);
        EXPECT_EQ(cell.X, c.Cell.X) << c.X << "," << c.Y << " in " << c.Width << "x" << c.Height;
        EXPECT_EQ(cell.Y, c.Cell.Y) << c.X << "," << c.Y << " in " << c.Width << "x" << c.Height;
    }
}

TEST(PointerToCell, RowBoundariesAgreeWithTheEditBoxPicture)
{
    const int rowStarts[] = {0, 43, 86, 129, 172, 215, 258, 300};
    for (int row = 0; row < 7; ++row)
        for (int y = rowStarts[row]; y < rowStarts[row + 1]; ++y)
            ASSERT_EQ(PointerToCell(0, y, 500, 300).Y, row) << "y " << y;
    for (int x = 0; x < 500; ++x)
        ASSERT_EQ(PointerToCell(x, 0, 500, 300).X, x / 50) << "x " << x;
}

} // namespace
