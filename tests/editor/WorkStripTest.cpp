// The work strip: geometry of both sets in both views, where each font pixel
// lands, and the way back from a strip cell to its font pixel, which is
// where painting writes.
#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "editor/WorkStrip.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks one mapping from three sides: the picture BuildWorkStrip makes, the functions that
// convert columns in both directions, and the font pixel a paint reaches in an open document.
// Expected columns come from the tables and from FontColumnAt, which states the italic lean
// separately from the functions under test. Picture tests fill bare TFontData bitmaps with
// FillUnique; document tests go through TOpenDocument, which opens a generated ROM and picks set
// and view. Painting tests scroll first, since cells count from the scroll position, and copy the
// pixels beforehand for comparison.
constexpr TColor32 MainBack = Color32(232, 228, 232);
constexpr TColor32 YellowBack = Color32(232, 228, 0);

// Every pixel of both sets distinct and unlike either background.
void FillUnique(TFontData& fonts)
{
    for (FontSet set : AllFontSets) {
        // Red holds the low eight bits of x and green takes the ninth, so columns past 255 stay
        // distinct: in row 2, column 300 is red 44, green 34, and column 44 is red 44, green 33.
        // Green never exceeds 98, far from the 228 of both backgrounds.
        TBitmap32& bmp = fonts.FontBitmap(set);
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                bmp.SetPixel(x, y, Color32(std::uint8_t(x), std::uint8_t(16 * y + 1 + (x >> 8)), std::uint8_t(70 + int(set))));
    }
}

// A document with a generated ROM open, in `set` and the `italic` view.
class TOpenDocument {
public:
    TOpenDocument(FontSet set, bool italic)
    {
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failure here is reported and the test carries on.
        EXPECT_TRUE(dir_.isValid());
        const QString rom = dir_.filePath(QStringLiteral("game.rom"));
        WriteBytes(rom.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 5));
        EXPECT_EQ(Doc.OpenRom(rom), TLoadOutcome::Loaded);
        Doc.SelectFontSet(set);
        Doc.SetItalic(italic);
    }

    // Tests hold references to this member, so the TOpenDocument has to stay in scope for as long
    // as they use them.
    TDocument Doc;

private:
    QTemporaryDir dir_;
};

// One set in one view with its expected geometry. Yellow is stated apart from Set because
// FontSetOfByte(255) is expected to show the yellow bitmap and layout too. ScrollMax is Width -
// 10, the position at which the ten-column window ends on the last strip column.
struct TGeometryCase {
    const char* Name;
    FontSet Set;
    bool Yellow;
    bool Italic;
    int Width;          // of the strip
    int ScrollMax;
    TColor32 Back;
    int LastEditable;   // font column
    std::vector<std::pair<int, int>> Margins;  // strip pixels that hold no font pixel
};

void PrintTo(const TGeometryCase& c, std::ostream* os) { *os << c.Name; }

// The lean leaves two pixels free at the left of rows 0 and 1 and one in rows 2 and 3. At the
// right, column 382 is free from row 2 down: rows 2 and 3 drop the last font column, and rows 4 to
// 6 end at strip column 381.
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
    // The italic view leans to the right in steps: rows 0 and 1 by two pixels, rows 2 and 3 by
    // one, the rest not at all.
    const int shift = !g.Italic ? 0 : y < 2 ? 2 : y < 4 ? 1 : 0;
    // The four leaning rows give up the last editable column. In rows 0 and 1 it would land on
    // strip column 383 of the main set, past the edge; rows 2 and 3 drop it although 382 exists.
    const int lastHeld = (g.Italic && y < 4) ? g.LastEditable - 1 : g.LastEditable;
    // Strip column 0 of an upright row is font column 7, the first editable one. Strip column 95
    // in italic row 0 gives 95 + 7 - 2 = 100; column 1 there gives 6, a margin.
    const int column = x + 7 - shift;
    return (column >= 7 && column <= lastHeld) ? column : -1;
}

class StripGeometry : public ::testing::TestWithParam<TGeometryCase> {
protected:
    TFontData fonts;
    TBitmap32 strip;
};

TEST_P(StripGeometry, SizeBackgroundScrollAndContent)
{
    const TGeometryCase& g = GetParam();
    FillUnique(fonts);
    BuildWorkStrip(fonts.FontBitmap(g.Set), g.Set, g.Italic, strip);

    EXPECT_EQ(StripWidth(g.Set, g.Italic), g.Width);
    ASSERT_EQ(strip.Width(), g.Width);
    ASSERT_EQ(strip.Height(), 7);

    const TBitmap32& font = g.Yellow ? fonts.FontBitmap(FontSet::Yellow) : fonts.FontBitmap(FontSet::Main);
    int margins = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const int column = FontColumnAt(g, x, y);
            if (column < 0) {
                ++margins;
                ASSERT_EQ(strip.Pixel(x, y), g.Back) << "margin " << x << "," << y;
            } else {
                ASSERT_EQ(strip.Pixel(x, y), font.Pixel(column, y)) << "strip " << x << "," << y;
            }
        }
    // The equal count, together with the loop below that finds each listed pixel to be a margin,
    // shows that the table holds exactly the margins, as it lists no pixel twice.
    EXPECT_EQ(margins, int(g.Margins.size()));
    for (const auto& [x, y] : g.Margins)
        EXPECT_EQ(FontColumnAt(g, x, y), -1) << x << "," << y;

    // The document shows the same strip and scrolls it as far as its last
    // ten columns.
    TOpenDocument open(g.Set, g.Italic);
    // This document has its own pixels from the generated ROM, not those of FillUnique, so only
    // sizes, scroll range and background are compared.
    const TDocument& doc = open.Doc;
    EXPECT_EQ(doc.WorkStrip().Width(), g.Width);
    EXPECT_EQ(doc.CurPosMax(), g.ScrollMax);
    EXPECT_EQ(doc.StripBackColor(), g.Back);
}

// The way from a strip pixel to its font pixel (where painting writes) and
// back (where the strip shows it) are one mapping: every font pixel the
// view holds is shown by exactly one strip pixel, and the margins show none.
TEST_P(StripGeometry, StripAndFontColumnsMapBothWays)
{
    const TGeometryCase& g = GetParam();
    int held = 0;
    for (int y = 0; y < 7; ++y) {
        // Two columns beyond each end are included: they have to give -1 rather than the nearest
        // font column.
        for (int x = -2; x < g.Width + 2; ++x) {
            const int column = x >= 0 && x < g.Width ? FontColumnAt(g, x, y) : -1;
            ASSERT_EQ(FontColumnOfStrip(g.Set, g.Italic, x, y), column) << "strip " << x << "," << y;
            ASSERT_EQ(StripHoldsFontPixel(g.Set, g.Italic, x, y), column >= 0) << "strip " << x << "," << y;
        }
        // The full bitmap width, so that the columns before 7 and after the last editable one are
        // also tried and found to have no place in the strip.
        const int width = g.Yellow ? 368 : 392;
        for (int column = 0; column < width; ++column) {
            const bool editable = column >= 7 && column <= g.LastEditable;
            const bool heldInView = !(g.Italic && y < 4 && column == g.LastEditable);
            const int x = StripColumnOf(g.Set, g.Italic, column, y);
            if (editable && heldInView) {
                ++held;
                ASSERT_GE(x, 0) << "font " << column << "," << y;
                // Coming back to the same column also shows that no two font pixels of a row share
                // a strip pixel.
                ASSERT_EQ(FontColumnOfStrip(g.Set, g.Italic, x, y), column) << "font " << column << "," << y;
            } else {
                ASSERT_EQ(x, -1) << "not editable here: " << column << "," << y;
            }
        }
    }
    // Columns 7 to LastEditable are LastEditable - 6 per row, and italic loses one in each of four
    // rows. Main italic: 7 * 382 - 4 = 2670, which is also 383 * 7 less its 11 margins.
    EXPECT_EQ(held, 7 * (g.LastEditable - 6) - (g.Italic ? 4 : 0));
}

INSTANTIATE_TEST_SUITE_P(WorkStrip, StripGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<TGeometryCase>& info) { return std::string(info.param.Name); });

// Uses written-out coordinates instead of FontColumnAt, so a mistake in that helper cannot hide
// here. Font column 100 stands at 100 - 7 = 93 upright, and at 95, 94 and 93 down the italic
// steps.
TEST(WorkStrip, MainItalicPlacesFontColumn100)
{
    TFontData fonts;
    FillUnique(fonts);
    const TBitmap32& font = fonts.FontBitmap(FontSet::Main);
    TBitmap32 strip;
    BuildWorkStrip(font, FontSet::Main, true, strip);
    EXPECT_EQ(strip.Pixel(95, 0), font.Pixel(100, 0));
    EXPECT_EQ(strip.Pixel(95, 1), font.Pixel(100, 1));
    EXPECT_EQ(strip.Pixel(94, 2), font.Pixel(100, 2));
    EXPECT_EQ(strip.Pixel(94, 3), font.Pixel(100, 3));
    EXPECT_EQ(strip.Pixel(93, 4), font.Pixel(100, 4));
    EXPECT_EQ(strip.Pixel(93, 6), font.Pixel(100, 6));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 2}, std::pair{382, 3}, std::pair{382, 6}})
        EXPECT_EQ(strip.Pixel(x, y), Color32(232, 228, 232)) << x << "," << y;

    // Builds into the bitmap that still holds the wider italic strip, so leftovers of the lean in
    // this column would be noticed.
    BuildWorkStrip(font, FontSet::Main, false, strip);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(strip.Pixel(93, y), font.Pixel(100, y)) << "upright row " << y;
}

// FontX follows from CurPos + HoverX + 7 less the lean of the row. MainItalicRow3: 90 + 4 + 7 - 1
// = 100. MainItalicMarginRow5: 373 + 9 + 7 = 389, past 388, hence -1.
struct TPaintCase {
    const char* Name;
    FontSet Set;
    bool Italic;
    int CurPos, HoverX, HoverY;
    int FontX;  // -1: a margin pixel, no font pixel changes
};

void PrintTo(const TPaintCase& c, std::ostream* os) { *os << c.Name; }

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

class PaintThroughTheStrip : public ::testing::TestWithParam<TPaintCase> {};

TEST_P(PaintThroughTheStrip, ReachesOnlyItsFontPixel)
{
    const TPaintCase& c = GetParam();
    TOpenDocument open(c.Set, c.Italic);
    TDocument& doc = open.Doc;
    doc.ScrollTo(c.CurPos);
    ASSERT_EQ(doc.CurPos(), c.CurPos);
    // Copies, because the paint below changes the document's bitmaps; before only refers to one of
    // the two.
    const TBitmap32 main = doc.Pixels(FontSet::Main), yellow = doc.Pixels(FontSet::Yellow);
    const TBitmap32& before = c.Set == FontSet::Main ? main : yellow;
    // The pen has to differ from the pixel under it, since painting a pixel with its own colour is
    // no step and would upset the return value and the history count.
    const TColor32 pen = Color32(0, 0, 0, 0);  // no pixel of a generated ROM is transparent

    EXPECT_EQ(doc.FontColumnOfCell(c.HoverX, c.HoverY), c.FontX);
    EXPECT_EQ(doc.CellHoldsFontPixel(c.HoverX, c.HoverY), c.FontX >= 0);
    EXPECT_EQ(doc.Paint(c.HoverX, c.HoverY, pen), c.FontX >= 0);

    TBitmap32 expected = before;
    if (c.FontX >= 0)
        expected.SetPixel(c.FontX, c.HoverY, pen);
    EXPECT_TRUE(doc.Pixels(c.Set) == expected);
    EXPECT_TRUE(doc.Pixels(c.Set == FontSet::Main ? FontSet::Yellow : FontSet::Main)
                == (c.Set == FontSet::Main ? yellow : main))
        << "the other set was written";
    // The strip shows the pixel painted; a margin shows the background.
    EXPECT_EQ(doc.WorkStrip().Pixel(c.CurPos + c.HoverX, c.HoverY),
              c.FontX < 0 ? FontSetLayout(c.Set).BackColor : pen);

    // The step holds the font pixel: its undo puts the set back.
    EXPECT_EQ(doc.History()->count(), c.FontX >= 0 ? 1 : 0);
    // A paint on a margin made no step, so there is nothing to undo.
    if (c.FontX < 0)
        return;
    // Moves the window away first, so that its return to CurPos can be seen as the work of the
    // undo. The case that starts at 0 cannot show this.
    doc.ScrollTo(0);
    doc.Undo();
    EXPECT_TRUE(doc.Pixels(c.Set) == before);
    EXPECT_EQ(doc.CurPos(), c.CurPos) << "the undo brings the edit window back";
}

INSTANTIATE_TEST_SUITE_P(WorkStrip, PaintThroughTheStrip, ::testing::ValuesIn(kPaint),
                         [](const ::testing::TestParamInfo<TPaintCase>& info) { return std::string(info.param.Name); });

TEST(WorkStrip, PaintOnEveryItalicMarginReachesNoFontPixel)
{
    TOpenDocument open(FontSet::Main, true);
    TDocument& doc = open.Doc;
    const TBitmap32 main = doc.Pixels(FontSet::Main);
    for (const auto& [x, y] : kMainItalicMargins) {
        // Brings the margin into the window: left margins are cells 0 and 1 at position 0, and
        // column 382 is cell 9 at position 373, the furthest scroll.
        doc.ScrollTo(x <= 1 ? 0 : x - 9);
        EXPECT_FALSE(doc.Paint(x - doc.CurPos(), y, Color32(9, 9, 9))) << x << "," << y;
    }
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == main);
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
}

TEST(WorkStrip, PaintOutsideTheEditWindowWritesNothing)
{
    TOpenDocument open(FontSet::Main, false);
    TDocument& doc = open.Doc;
    // Away from 0, columns -1 and 10 fall on strip columns 4 and 15, which do hold font pixels.
    // They must be refused for lying outside the window, not for missing the strip.
    doc.ScrollTo(5);
    const TBitmap32 main = doc.Pixels(FontSet::Main);
    const std::pair<int, int> noCell[] = {{-1, -1}, {-1, 3}, {4, -1}, {10, 0}, {0, 7}};
    for (const auto& [column, row] : noCell) {
        EXPECT_EQ(doc.FontColumnOfCell(column, row), -1) << column << "," << row;
        EXPECT_FALSE(doc.Paint(column, row, Color32(0, 0, 0, 0))) << column << "," << row;
    }
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == main);
    EXPECT_EQ(doc.History()->count(), 0);

    // Nor does a click of the tool before the pointer was over a cell.
    TEditBoxTool tool(doc);
    // A pen is picked first, so that the missing cell is what stops the clicks. The second click
    // comes after the pointer has been over a cell and left, which must forget that cell.
    tool.PickPen(0);
    tool.PointerClick();
    tool.PointerMove(4, 4);
    tool.PointerLeave();
    tool.PointerClick();
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == main);
    EXPECT_FALSE(doc.Modified());
}

TEST(WorkStrip, ToolWritesThePenIntoTheWindowCell)
{
    TOpenDocument open(FontSet::Yellow, true);
    TDocument& doc = open.Doc;
    TEditBoxTool tool(doc);
    doc.ScrollTo(40);
    // Yellow italic row 4 leans none: strip column 47 is font column 54.
    const TColor32 was = doc.Pixels(FontSet::Yellow).Pixel(54, 4);
    // Takes the other palette entry if the first equals the pixel's colour; otherwise the click
    // would change nothing and the document would not count as modified.
    tool.PickPen(Palette[0].Color == was ? 1 : 0);
    const TColor32 pen = tool.PenColor();
    TBitmap32 expected = doc.Pixels(FontSet::Yellow);
    expected.SetPixel(54, 4, pen);
    // The tool is given window cells, not screen pixels: cell 7 at scroll position 40 is strip
    // column 47. The click carries no position and paints the cell last moved to.
    tool.PointerMove(7, 4);
    tool.PointerClick();
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == expected);
    EXPECT_EQ(doc.WorkStrip().Pixel(47, 4), pen);
    EXPECT_TRUE(doc.Modified());
}

} // namespace
