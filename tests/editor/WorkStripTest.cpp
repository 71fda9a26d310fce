// The work strip: geometry of both sets in both views, where each font pixel
// lands, and what an apply writes back into the font set.
#include "editor/Editing.h"
#include "editor/WorkStrip.h"
#include "fontdata/RomImage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor32 MainBack = Color32(232, 228, 232);
constexpr TColor32 YellowBack = Color32(232, 228, 0);

// Every pixel of both sets distinct and unlike either background.
void FillUnique(TFontData& fonts)
{
    for (FontSet set : AllFontSets) {
        TBitmap32& bmp = fonts.FontBitmap(set);
        // x can exceed a byte, so red keeps its low eight bits and the ninth is added to green:
        // pixel (300, 2) gets red 44 and green 34. Green stays far below the 228 of both
        // backgrounds.
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                bmp.SetPixel(x, y, Color32(std::uint8_t(x), std::uint8_t(16 * y + 1 + (x >> 8)), std::uint8_t(70 + int(set))));
    }
}

void FillNoise(TFontData& fonts, std::uint32_t seed)
{
    // One generator runs through both sets, so they get different noise and a write to the wrong
    // set shows.
    std::mt19937 rng(seed);
    for (FontSet set : AllFontSets) {
        TBitmap32& bmp = fonts.FontBitmap(set);
        for (int i = 0; i < bmp.Width() * bmp.Height(); ++i)
            bmp.Bits()[i] = TColor32(rng());
    }
}

struct TGeometryCase {
    const char* Name;
    FontSet Set;
    // States which bitmap and background to expect, apart from Set, so the rows made from byte 255
    // say outright that they mean Yellow's.
    bool Yellow;
    bool Italic;
    // An upright strip holds font columns 7 to LastEditable, 388 - 7 + 1 = 382 for Main. The
    // italic strip is one column wider for its slant, and ScrollMax is the width less ten window
    // cells.
    int Width;          // of the strip
    int ScrollMax;
    TColor32 Back;
    int LastEditable;   // font column
    std::vector<std::pair<int, int>> Margins;  // strip pixels that hold no font pixel
};

void PrintTo(const TGeometryCase& c, std::ostream* os) { *os << c.Name; }

// Italic rows 0 and 1 are shifted right by two pixels, rows 2 and 3 by one, rows 4 to 6 not at
// all. That leaves two free pixels left of rows 0 and 1, one at either end of rows 2 and 3, and
// one right of rows 4 to 6: eleven together.
const std::vector<std::pair<int, int>> kMainItalicMargins = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {382, 2},
                                                             {0, 3}, {382, 3}, {382, 4}, {382, 5}, {382, 6}};
const std::vector<std::pair<int, int>> kYellowItalicMargins = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {359, 2},
                                                               {0, 3}, {359, 3}, {359, 4}, {359, 5}, {359, 6}};

const TGeometryCase kGeometry[] = {
    {"MainUpright", FontSet::Main, false, false, 382, 372, MainBack, 388, {}},
    {"MainItalic", FontSet::Main, false, true, 383, 373, MainBack, 388, kMainItalicMargins},
    {"YellowUpright", FontSet::Yellow, true, false, 359, 349, YellowBack, 365, {}},
    {"YellowItalic", FontSet::Yellow, true, true, 360, 350, YellowBack, 365, kYellowItalicMargins},
    {"Set255Upright", FontSetOfByte(255), true, false, 359, 349, YellowBack, 365, {}},
    {"Set255Italic", FontSetOfByte(255), true, true, 360, 350, YellowBack, 365, kYellowItalicMargins},
};

// Font column shown at strip pixel (x, y), or -1 for a margin pixel.
int FontColumnAt(const TGeometryCase& g, int x, int y)
{
    const int shift = !g.Italic ? 0 : y < 2 ? 2 : y < 4 ? 1 : 0;
    // In the italic view the top four rows stop one font column early. For Main, column 388 of row
    // 0 would need strip pixel 383, past the end at 382; in row 2 it would fall on 382, which is a
    // margin.
    const int lastHeld = (g.Italic && y < 4) ? g.LastEditable - 1 : g.LastEditable;
    // Strip pixel (95, 0) in the italic view gives 95 + 7 - 2 = 100. Pixel (0, 0) gives 5, left of
    // the first editable column 7, and so -1.
    const int column = x + 7 - shift;
    return (column >= 7 && column <= lastHeld) ? column : -1;
}

class StripGeometry : public ::testing::TestWithParam<TGeometryCase> {
protected:
    TFontData fonts;
    TEditorState ed;
};

TEST_P(StripGeometry, SizeBackgroundScrollAndContent)
{
    const TGeometryCase& g = GetParam();
    FillUnique(fonts);
    ed.ItalicMode = g.Italic;
    BuildStripFor(ed, fonts, g.Set);

    EXPECT_EQ(StripWidth(g.Set, g.Italic), g.Width);
    ASSERT_EQ(ed.WorkStrip.Width(), g.Width);
    ASSERT_EQ(ed.WorkStrip.Height(), 7);
    EXPECT_EQ(CurPosMax(ed), g.ScrollMax);
    EXPECT_EQ(ed.StripBackColor, g.Back);

    const TBitmap32& font = g.Yellow ? fonts.FontBitmap(FontSet::Yellow) : fonts.FontBitmap(FontSet::Main);
    int margins = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const int column = FontColumnAt(g, x, y);
            if (column < 0) {
                ++margins;
                ASSERT_EQ(ed.WorkStrip.Pixel(x, y), g.Back) << "margin " << x << "," << y;
            } else {
                ASSERT_EQ(ed.WorkStrip.Pixel(x, y), font.Pixel(column, y)) << "strip " << x << "," << y;
            }
        }
    // The listed pixels are checked to be margins below, and with the count equal too, the view
    // has no margin outside the list.
    EXPECT_EQ(margins, int(g.Margins.size()));
    for (const auto& [x, y] : g.Margins)
        EXPECT_EQ(FontColumnAt(g, x, y), -1) << x << "," << y;
}

TEST_P(StripGeometry, BuildThenApplyChangesNoFontPixel)
{
    const TGeometryCase& g = GetParam();
    FillNoise(fonts, 17);
    const TBitmap32 main = fonts.FontBitmap(FontSet::Main), yellow = fonts.FontBitmap(FontSet::Yellow);
    ed.ItalicMode = g.Italic;
    BuildStripFor(ed, fonts, g.Set);
    // Applies a strip nobody painted. Margin background written into the font, or a shift that
    // differed between build and apply, would change a noise pixel here.
    ApplyStripTo(ed, fonts, g.Set);
    EXPECT_TRUE(fonts.FontBitmap(FontSet::Main) == main);
    EXPECT_TRUE(fonts.FontBitmap(FontSet::Yellow) == yellow);
}

TEST_P(StripGeometry, ApplyWritesExactlyTheHeldColumns)
{
    const TGeometryCase& g = GetParam();
    FillNoise(fonts, 18);
    const TBitmap32 main = fonts.FontBitmap(FontSet::Main), yellow = fonts.FontBitmap(FontSet::Yellow);
    ed.ItalicMode = g.Italic;
    BuildStripFor(ed, fonts, g.Set);
    const TColor32 paint = Color32(1, 2, 3, 4);
    // Paints the margins as well, so margin paint that reached the font would show in a column
    // that has to stay as it was.
    ed.WorkStrip.Clear(paint);
    ApplyStripTo(ed, fonts, g.Set);

    const TBitmap32& before = g.Yellow ? yellow : main;
    const TBitmap32& after = g.Yellow ? fonts.FontBitmap(FontSet::Yellow) : fonts.FontBitmap(FontSet::Main);
    EXPECT_TRUE((g.Yellow ? fonts.FontBitmap(FontSet::Main) : fonts.FontBitmap(FontSet::Yellow)) == (g.Yellow ? main : yellow))
        << "the other set was written";
    int written = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < after.Width(); ++x) {
            const bool editable = x >= 7 && x <= g.LastEditable;
            // The italic strip does not hold the last editable column in rows 0 to 3, so an apply
            // has to leave those four font pixels as they are.
            const bool heldInView = !(g.Italic && y < 4 && x == g.LastEditable);
            if (editable && heldInView) {
                ++written;
                ASSERT_EQ(after.Pixel(x, y), paint) << x << "," << y;
            } else {
                ASSERT_EQ(after.Pixel(x, y), before.Pixel(x, y)) << "not editable here: " << x << "," << y;
            }
        }
    // For italic Main this is 7 * 382 - 4 = 2670, the same as 7 * 383 strip pixels less the eleven
    // margins.
    EXPECT_EQ(written, 7 * (g.LastEditable - 6) - (g.Italic ? 4 : 0));
}

INSTANTIATE_TEST_SUITE_P(WorkStrip, StripGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<TGeometryCase>& info) { return std::string(info.param.Name); });

TEST(WorkStrip, MainItalicPlacesFontColumn100)
{
    TFontData fonts;
    FillUnique(fonts);
    TEditorState ed;
    ed.ItalicMode = true;
    BuildStripFor(ed, fonts, FontSet::Main);
    const TBitmap32& font = fonts.FontBitmap(FontSet::Main);
    const TBitmap32& strip = ed.WorkStrip;
    // The strip column is 100 - 7 plus the shift of the row: 95 in rows 0 and 1, 94 in rows 2 and
    // 3, 93 from row 4 down.
    EXPECT_EQ(strip.Pixel(95, 0), font.Pixel(100, 0));
    EXPECT_EQ(strip.Pixel(95, 1), font.Pixel(100, 1));
    EXPECT_EQ(strip.Pixel(94, 2), font.Pixel(100, 2));
    EXPECT_EQ(strip.Pixel(94, 3), font.Pixel(100, 3));
    EXPECT_EQ(strip.Pixel(93, 4), font.Pixel(100, 4));
    EXPECT_EQ(strip.Pixel(93, 6), font.Pixel(100, 6));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 2}, std::pair{382, 3}, std::pair{382, 6}})
        EXPECT_EQ(strip.Pixel(x, y), Color32(232, 228, 232)) << x << "," << y;

    ed.ItalicMode = false;
    // Changing ItalicMode alone leaves the strip as it was built. The rebuild lays it out upright,
    // with font column 100 at strip column 93 in all seven rows.
    BuildStripFor(ed, fonts, FontSet::Main);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(ed.WorkStrip.Pixel(93, y), font.Pixel(100, y)) << "upright row " << y;
}

struct TPaintCase {
    const char* Name;
    FontSet Set;
    bool Italic;
    int CurPos, HoverX, HoverY;
    int FontX;  // -1: a margin pixel, no font pixel changes
};

void PrintTo(const TPaintCase& c, std::ostream* os) { *os << c.Name; }

// FontX follows from window and slant. MainItalicLastOfRow1 paints strip pixel 373 + 9 = 382, and
// 382 + 7 - 2 is font column 387; the same window column in row 5 has no shift, would need column
// 389, and is a margin.
const TPaintCase kPaint[] = {
    {"MainItalicRow0", FontSet::Main, true, 90, 5, 0, 100},
    {"MainItalicRow3", FontSet::Main, true, 90, 4, 3, 100},
    {"MainItalicRow6", FontSet::Main, true, 90, 3, 6, 100},
    {"MainItalicLastOfRow1", FontSet::Main, true, 373, 9, 1, 387},
    {"MainUprightLastColumn", FontSet::Main, false, 372, 9, 6, 388},
    {"MainUprightFirstColumn", FontSet::Main, false, 0, 0, 2, 7},
    {"YellowItalicRow0", FontSet::Yellow, true, 350, 9, 0, 364},
    {"YellowItalicRow5", FontSet::Yellow, true, 349, 9, 5, 365},
    {"MainItalicMarginRow5", FontSet::Main, true, 373, 9, 5, -1},
    {"MainItalicMarginRow0", FontSet::Main, true, 0, 1, 0, -1},
    {"YellowItalicMarginRow2", FontSet::Yellow, true, 350, 9, 2, -1},
};

class PaintAndApply : public ::testing::TestWithParam<TPaintCase> {};

TEST_P(PaintAndApply, ReachesOnlyItsFontPixel)
{
    const TPaintCase& c = GetParam();
    TFontData fonts;
    FillNoise(fonts, 5);
    TEditorState ed;
    ed.ItalicMode = c.Italic;
    BuildStripFor(ed, fonts, c.Set);
    const TBitmap32 main = fonts.FontBitmap(FontSet::Main), yellow = fonts.FontBitmap(FontSet::Yellow);

    ed.CurPos = c.CurPos;
    ed.HoverX = c.HoverX;
    ed.HoverY = c.HoverY;
    // A pen with alpha 0 has to be written as it is. Noise hardly ever holds 0, so the painted
    // pixel can be told from the old one.
    ed.PenColor = Color32(0, 0, 0, 0);
    // Painting does not look at margins: it writes the strip pixel and returns true there as well.
    // The apply is what drops margin paint.
    ASSERT_TRUE(PaintHoverCell(ed));
    ASSERT_EQ(ed.WorkStrip.Pixel(c.CurPos + c.HoverX, c.HoverY), 0u);
    ApplyStripTo(ed, fonts, c.Set);

    // The whole set is compared with a copy that has one pixel replaced, or none for a margin, so
    // a stray write anywhere fails the test.
    TBitmap32 expected = c.Set == FontSet::Main ? main : yellow;
    if (c.FontX >= 0)
        expected.SetPixel(c.FontX, c.HoverY, 0);
    EXPECT_TRUE(fonts.FontBitmap(c.Set) == expected);
    EXPECT_TRUE(fonts.FontBitmap(c.Set == FontSet::Main ? FontSet::Yellow : FontSet::Main) == (c.Set == FontSet::Main ? yellow : main));

    // The next build shows the font again: margin paint is gone.
    BuildStripFor(ed, fonts, c.Set);
    if (c.FontX < 0)
        EXPECT_EQ(ed.WorkStrip.Pixel(c.CurPos + c.HoverX, c.HoverY), c.Set == FontSet::Main ? MainBack : YellowBack);
    else
        EXPECT_EQ(ed.WorkStrip.Pixel(c.CurPos + c.HoverX, c.HoverY), 0u);
}

INSTANTIATE_TEST_SUITE_P(WorkStrip, PaintAndApply, ::testing::ValuesIn(kPaint),
                         [](const ::testing::TestParamInfo<TPaintCase>& info) { return std::string(info.param.Name); });

TEST(WorkStrip, PaintOnEveryItalicMarginReachesNoFontPixel)
{
    TFontData fonts;
    FillNoise(fonts, 6);
    const TBitmap32 main = fonts.FontBitmap(FontSet::Main);
    TEditorState ed;
    ed.ItalicMode = true;
    BuildStripFor(ed, fonts, FontSet::Main);
    for (const auto& [x, y] : kMainItalicMargins)
        ed.WorkStrip.SetPixel(x, y, Color32(9, 9, 9));
    ApplyStripTo(ed, fonts, FontSet::Main);
    EXPECT_TRUE(fonts.FontBitmap(FontSet::Main) == main);
}

TEST(Editing, PaintWithoutHoverCellWritesNothingButMarksModified)
{
    TFontData fonts;
    FillNoise(fonts, 7);
    const std::pair<int, int> noCell[] = {{-1, -1}, {-1, 3}, {4, -1}};
    for (const auto& [hx, hy] : noCell) {
        // A fresh state in each round, since FontModified would still be set from the round
        // before.
        TEditorState ed;
        BuildStripFor(ed, fonts, FontSet::Main);
        const TBitmap32 strip = ed.WorkStrip;
        ed.CurPos = 5;
        ed.HoverX = hx;
        ed.HoverY = hy;
        ed.PenColor = Color32(1, 2, 3);
        ASSERT_FALSE(ed.FontModified);
        EXPECT_FALSE(PaintHoverCell(ed)) << hx << "," << hy;
        // The flag goes up even without a cell to paint, so it does not tell whether the strip was
        // written; the return value does.
        EXPECT_TRUE(ed.FontModified) << hx << "," << hy;
        EXPECT_TRUE(ed.WorkStrip == strip) << hx << "," << hy;
    }
}

TEST(Editing, PaintWritesPenIntoTheWindowCell)
{
    TFontData fonts;
    FillNoise(fonts, 8);
    TEditorState ed;
    BuildStripFor(ed, fonts, FontSet::Yellow);
    TBitmap32 expected = ed.WorkStrip;
    ed.CurPos = 40;
    ed.HoverX = 7;
    ed.HoverY = 4;
    ed.PenColor = Color32(199, 196, 166);
    // Window column 7 at position 40 is strip column 47. The check stays in strip coordinates, so
    // the slant plays no part.
    expected.SetPixel(47, 4, ed.PenColor);
    EXPECT_TRUE(PaintHoverCell(ed));
    EXPECT_TRUE(ed.FontModified);
    EXPECT_TRUE(ed.WorkStrip == expected);
}

} // namespace
