// The document's rules for what cannot be painted and what cannot be saved:
// the italic strip's margin cells take no paint, a new tool and an open
// have no hover cell, and colours outside the palette are found one by one and
// replaced by their nearest palette colours; a save refused for them counts
// them. Expected places and colours are worked out by hand from the strip's
// geometry (WorkStrip.h) and the palette.
#include "editor/Document.h"
#include "editor/EditBoxTool.h"

#include "exchange/ExchangeCore.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/SessionActions.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TWhere = TDocument::TFoundColor::TWhere;

constexpr TColor32 MainBack = Color32(232, 228, 232);    // code F
constexpr TColor32 YellowBack = Color32(232, 228, 0);    // code C
constexpr TColor32 Stray = Color32(1, 2, 3);             // no code has it

struct TPlaced {
    FontSet Set;
    int Column, Row;
    TColor32 Color;
};

class MarginsAndColors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        romPath = dir.filePath(QStringLiteral("game.rom"));
        WriteBytes(romPath.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 5));
        ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
        ASSERT_TRUE(doc.ItalicMode());
    }

    // Imports the opened fonts with `pixels` put in (an exchange picture
    // written by our own BMP writer, which keeps every colour).
    void ImportWith(const std::vector<TPlaced>& pixels)
    {
        TBitmap32 main = doc.Fonts().FontBitmap(FontSet::Main), yellow = doc.Fonts().FontBitmap(FontSet::Yellow);
        for (const TPlaced& p : pixels)
            (p.Set == FontSet::Main ? main : yellow).SetPixel(p.Column, p.Row, p.Color);
        const QString picture = dir.filePath(QStringLiteral("stray.bmp"));
        ExportBMP(main, yellow, picture);
        doc.ImportBmp(picture);
    }

    // The edit window's pixels with one cell changed, pasted back: a
    // change of exactly that strip pixel.
    void PasteIntoCell(int column, int row, TColor32 color)
    {
        TBitmap32 window = doc.CopyEditWindow();
        window.SetPixel(column, row, color);
        ASSERT_TRUE(doc.Paste(window));
    }

    void Click(int column, int row) { ClickCell(tool, column, row); }

    QTemporaryDir dir;
    QString romPath;
    TDocument doc;
    TEditBoxTool tool{doc};
};

// ---- Margins -------------------------------------------------------------------

struct TMarginCase {
    FontSet Set;
    int StripColumn, Row;
};

void PrintTo(const TMarginCase& c, std::ostream* os)
{
    *os << FontSetLayout(c.Set).Name << " strip column " << c.StripColumn << " row " << c.Row;
}

// Every margin cell of the italic strip (W + 1 wide, W = 382 for Main, 359
// for Yellow): rows 0-1 at columns 0 and 1, rows 2-3 at 0 and W, rows 4-6
// at W.
std::vector<TMarginCase> AllMargins()
{
    std::vector<TMarginCase> cases;
    for (const auto& [set, w] : {std::pair{FontSet::Main, 382}, std::pair{FontSet::Yellow, 359}}) {
        for (int row : {0, 1})
            for (int x : {0, 1})
                cases.push_back({set, x, row});
        for (int row : {2, 3})
            for (int x : {0, w})
                cases.push_back({set, x, row});
        for (int row : {4, 5, 6})
            cases.push_back({set, w, row});
    }
    return cases;
}

class MarginCell : public MarginsAndColors, public ::testing::WithParamInterface<TMarginCase> {};

TEST_P(MarginCell, TakesNoPaintAndMakesNoStep)
{
    const TMarginCase& c = GetParam();
    if (c.Set == FontSet::Yellow)
        doc.SelectFontSet(FontSet::Yellow);
    const TColor32 back = c.Set == FontSet::Main ? MainBack : YellowBack;
    // The edit window at the strip's left end for columns 0 and 1, at its
    // right end (CurPos W - 9, so column W is cell 9) for column W.
    doc.ScrollTo(c.StripColumn <= 1 ? 0 : c.StripColumn - 9);
    const int column = c.StripColumn - doc.CurPos();
    ASSERT_TRUE(column >= 0 && column < 10);
    ASSERT_EQ(doc.WorkStrip().Pixel(c.StripColumn, c.Row), back);
    EXPECT_FALSE(doc.CellHoldsFontPixel(column, c.Row));
    EXPECT_EQ(doc.EditWindowMarks()[std::size_t(c.Row * 10 + column)], TCellMark::Margin);

    const TBitmap32 strip = doc.WorkStrip();
    const TFontData fonts = doc.Fonts();
    tool.PickPen(PanelNotIn({back}));
    Click(column, c.Row);
    // A drag that starts and stays on the margin.
    tool.PointerPress(column, c.Row);
    tool.PointerMove(column, c.Row);
    tool.PointerRelease();

    EXPECT_TRUE(doc.WorkStrip() == strip) << "the margin took paint";
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == fonts.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == fonts.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(doc.History()->count(), 0) << "a step";
    EXPECT_FALSE(doc.Modified());
}

INSTANTIATE_TEST_SUITE_P(Italic, MarginCell, ::testing::ValuesIn(AllMargins()));

TEST_F(MarginsAndColors, TheCellsBesideTheMarginsHoldFontPixelsAndTakePaint)
{
    // Strip column 2 of row 0 shows font column 7; column 1 of row 2 too.
    for (const auto& [column, row] : {std::pair{2, 0}, std::pair{1, 2}, std::pair{0, 4}}) {
        EXPECT_TRUE(doc.CellHoldsFontPixel(column, row)) << column << "," << row;
        EXPECT_EQ(doc.EditWindowMarks()[std::size_t(row * 10 + column)], TCellMark::None);
    }
    const int panel = PanelNotIn({doc.WorkStrip().Pixel(2, 0)});
    tool.PickPen(panel);
    Click(2, 0);
    EXPECT_EQ(doc.WorkStrip().Pixel(2, 0), Palette[std::size_t(panel)].Color);
    EXPECT_EQ(doc.History()->count(), 1);

    // Upright, no cell is a margin.
    doc.SetItalic(false);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 10; ++column)
            EXPECT_TRUE(doc.CellHoldsFontPixel(column, row)) << column << "," << row;
}

TEST_F(MarginsAndColors, AStrokeThatCrossesAMarginPaintsOnlyFontPixels)
{
    const TBitmap32 before = doc.WorkStrip();
    const int panel = PanelNotIn({before.Pixel(2, 1), before.Pixel(1, 1), MainBack});
    tool.PickPen(panel);
    tool.PointerMove(2, 1);
    tool.PointerPress(2, 1);
    tool.PointerMove(2, 1);
    tool.PointerMove(1, 1);  // margin
    tool.PointerMove(0, 1);  // margin
    tool.PointerRelease();
    TBitmap32 expected = before;
    expected.SetPixel(2, 1, Palette[std::size_t(panel)].Color);
    EXPECT_TRUE(doc.WorkStrip() == expected);
    EXPECT_EQ(doc.History()->count(), 1);
}

TEST_F(MarginsAndColors, APasteLeavesTheMarginsAtTheBackground)
{
    const int panel = PanelNotIn({MainBack});
    const TColor32 ink = Palette[std::size_t(panel)].Color;
    TBitmap32 picture(10, 7);
    picture.Clear(ink);

    ASSERT_TRUE(doc.Paste(picture));  // at CurPos 0
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 2},
                               std::pair{0, 3}})
        EXPECT_EQ(doc.WorkStrip().Pixel(x, y), MainBack) << x << "," << y;
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{1, 2}, std::pair{0, 4}, std::pair{9, 6}})
        EXPECT_EQ(doc.WorkStrip().Pixel(x, y), ink) << x << "," << y;

    doc.ScrollTo(doc.CurPosMax());  // 373: strip column 382 = W is cell 9
    ASSERT_TRUE(doc.Paste(picture));
    for (int row = 2; row < 7; ++row)
        EXPECT_EQ(doc.WorkStrip().Pixel(382, row), MainBack) << "row " << row;
    EXPECT_EQ(doc.WorkStrip().Pixel(382, 0), ink) << "rows 0-1 hold font column 387 there";

    // What was saved holds no paste in the margins either: the marks say so.
    for (int row = 2; row < 7; ++row)
        EXPECT_EQ(doc.EditWindowMarks()[std::size_t(row * 10 + 9)], TCellMark::Margin);
}

// ---- The hover cell --------------------------------------------------------------

TEST(ToolHover, ANewToolAnOpenAndACloseHaveNoHoverCell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.rom"));
    WriteBytes(rom.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 3));
    TDocument doc;
    TEditBoxTool tool(doc);
    EXPECT_FALSE(tool.HasHoverCell());
    tool.PointerMove(4, 3);
    ASSERT_TRUE(tool.HasHoverCell());
    ASSERT_EQ(doc.OpenRom(rom), TLoadOutcome::Loaded);
    EXPECT_FALSE(tool.HasHoverCell()) << "the pen would show in a cell the pointer is not over";

    // The pointer was over the box, a button held, when the ROM was closed:
    // the close lets go of both, and the next open starts without them.
    tool.PointerPress(4, 3);
    ASSERT_TRUE(tool.HasHoverCell());
    ASSERT_TRUE(tool.Drawing());
    QSignalSpy hover(&tool, &TEditBoxTool::HoverChanged);
    doc.CloseRom();
    EXPECT_FALSE(tool.HasHoverCell());
    EXPECT_FALSE(tool.Drawing());
    EXPECT_FALSE(doc.StrokeOpen());
    EXPECT_EQ(hover.count(), 1);
    ASSERT_EQ(doc.OpenRom(rom), TLoadOutcome::Loaded);
    EXPECT_FALSE(tool.HasHoverCell());
    EXPECT_FALSE(tool.Drawing());

    // Without a ROM a press paints nothing and holds nothing.
    doc.CloseRom();
    const TFontData fonts = doc.Fonts();
    tool.PickPen(0);
    tool.PointerPress(5, 5);
    EXPECT_FALSE(tool.Drawing());
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == fonts.FontBitmap(FontSet::Main));
}

// ---- Colours outside the palette: marks and Find Next ------------------------------

TEST_F(MarginsAndColors, ACellWithoutACodeIsMarked)
{
    doc.SetItalic(false);
    PasteIntoCell(5, 4, Color32(0, 0, 254));  // one step from the palette's blue
    const TEditWindowMarks marks = doc.EditWindowMarks();
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(marks[std::size_t(i)], i == 4 * 10 + 5 ? TCellMark::Uncoded : TCellMark::None) << "cell " << i;
}

// Main (100, 0), (388, 1), (3, 2), (20, 3) and Yellow (50, 6), in the order
// a save meets them.
const std::vector<TPlaced> kStrays = {
    {FontSet::Main, 3, 2, Stray},   {FontSet::Yellow, 50, 6, Stray}, {FontSet::Main, 20, 3, Stray},
    {FontSet::Main, 100, 0, Stray}, {FontSet::Main, 388, 1, Stray},
};

TEST_F(MarginsAndColors, FindNextWalksBothSetsInSaveOrderAndWrapsAround)
{
    ImportWith(kStrays);
    ASSERT_EQ(doc.ActiveFontSet(), FontSet::Main);
    ASSERT_EQ(doc.CurPos(), 0);

    struct TStep {
        TWhere Where;
        FontSet Set;
        int Column, Row;
        FontSet ShownSet;
        int CurPos;
    };
    // Italic: strip column = font column - 7 + 2 (rows 0-1), + 1 (rows
    // 2-3), + 0 (rows 4-6); the edit window moves to put it at its sixth
    // cell (CurPos = strip column - 5) when it is not shown already.
    const TStep steps[] = {
        {TWhere::Shown, FontSet::Main, 100, 0, FontSet::Main, 90},            // strip column 95
        {TWhere::NotInView, FontSet::Main, 388, 1, FontSet::Main, 90},        // rows 0-1 stop at 387
        {TWhere::ColumnNotShown, FontSet::Main, 3, 2, FontSet::Main, 90},     // columns 0-6 are never shown
        {TWhere::Shown, FontSet::Main, 20, 3, FontSet::Main, 9},              // strip column 14
        {TWhere::Shown, FontSet::Yellow, 50, 6, FontSet::Yellow, 38},         // strip column 43
        {TWhere::Shown, FontSet::Main, 100, 0, FontSet::Main, 90},            // from the start again
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(std::string(FontSetLayout(s.Set).Name) + " " + std::to_string(s.Column) + ","
                     + std::to_string(s.Row));
        const TDocument::TFoundColor found = doc.FindNextUncoded();
        EXPECT_EQ(found.Where, s.Where);
        EXPECT_EQ(found.Pixel.Set, s.Set);
        EXPECT_EQ(found.Pixel.Column, s.Column);
        EXPECT_EQ(found.Pixel.Row, s.Row);
        EXPECT_EQ(found.Pixel.Color, Stray);
        EXPECT_EQ(doc.ActiveFontSet(), s.ShownSet);
        EXPECT_EQ(doc.CurPos(), s.CurPos);
    }
    EXPECT_EQ(doc.History()->count(), 1) << "only the import: finding changes no pixel";
}

TEST_F(MarginsAndColors, FindNextSeesAPasteAndDoesNotMoveWhenShown)
{
    ImportWith({{FontSet::Yellow, 50, 6, Stray}});
    ASSERT_EQ(doc.FindNextUncoded().Where, TWhere::Shown);
    ASSERT_EQ(doc.ActiveFontSet(), FontSet::Yellow);
    ASSERT_EQ(doc.CurPos(), 38);
    // Strip column 44 of row 6 (cell 6 at CurPos 38) is Yellow's font
    // column 51: after (50, 6) in save order, still only in the strip.
    PasteIntoCell(6, 6, Color32(7, 7, 7));

    const TDocument::TFoundColor found = doc.FindNextUncoded();
    EXPECT_EQ(found.Where, TWhere::Shown);
    EXPECT_EQ(found.Pixel.Set, FontSet::Yellow);
    EXPECT_EQ(found.Pixel.Column, 51);
    EXPECT_EQ(found.Pixel.Row, 6);
    EXPECT_EQ(doc.CurPos(), 38) << "already in the edit window";
    EXPECT_EQ(doc.FindNextUncoded().Pixel.Column, 50) << "past the end, from the start";
}

TEST_F(MarginsAndColors, FindNextWithNothingOutsideThePaletteSaysSoAndMovesNothing)
{
    doc.ScrollTo(120);
    EXPECT_EQ(doc.FindNextUncoded().Where, TWhere::NoneLeft);
    EXPECT_EQ(doc.CurPos(), 120);
}

// ---- Replace ----------------------------------------------------------------------

TEST_F(MarginsAndColors, ReplaceTakesTheNearestPaletteColorsAsOneStep)
{
    // Worked by hand (squared distances to the palette's colours):
    //  (16, 16, 17): code 1 (0, 0, 0) 801, code 6 (33, 32, 33) 801: a tie,
    //                the lower code wins;
    //  (215, 81, 66): code 3 (166, 65, 33) 3746, code 4 (199, 130, 99) 3746:
    //                a tie, code 3;
    //  (0, 0, 254): code 0 (0, 0, 255) 1;
    //  (212, 48, 100), pasted: code 3 6894, code 4 6894.
    ImportWith({{FontSet::Main, 100, 0, Color32(16, 16, 17)},
                {FontSet::Main, 3, 2, Color32(215, 81, 66)},
                {FontSet::Yellow, 50, 6, Color32(0, 0, 254)}});
    PasteIntoCell(4, 4, Color32(212, 48, 100));  // strip column 4, row 4: Main font column 11
    const int steps = doc.History()->count();

    EXPECT_EQ(doc.ReplaceUncodedColors(), 4);
    EXPECT_EQ(doc.History()->count(), steps + 1);
    EXPECT_TRUE(doc.Modified());
    const TBitmap32 main = doc.Pixels(FontSet::Main), yellow = doc.Pixels(FontSet::Yellow);
    EXPECT_EQ(main.Pixel(100, 0), Color32(0, 0, 0));
    EXPECT_EQ(main.Pixel(3, 2), Color32(166, 65, 33));
    EXPECT_EQ(main.Pixel(11, 4), Color32(166, 65, 33));
    EXPECT_EQ(yellow.Pixel(50, 6), Color32(0, 0, 255));
    for (FontSet set : AllFontSets) {
        std::vector<TUncodedPixel> left;
        AppendUncodedPixels(set, doc.Pixels(set), left);
        EXPECT_TRUE(left.empty()) << FontSetLayout(set).Name;
    }

    doc.Undo();
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(100, 0), Color32(16, 16, 17));
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(11, 4), Color32(212, 48, 100));
    EXPECT_EQ(doc.Pixels(FontSet::Yellow).Pixel(50, 6), Color32(0, 0, 254));
    doc.Redo();
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(11, 4), Color32(166, 65, 33));
    EXPECT_EQ(doc.ReplaceUncodedColors(), 0) << "none left";
    EXPECT_EQ(doc.History()->count(), steps + 1);
}

// ---- The save's refusal -------------------------------------------------------------

struct TRefusalCase {
    const char* Name;
    std::vector<TPlaced> Pixels;
    const char* Text;
};

void PrintTo(const TRefusalCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SaveRefusal : public MarginsAndColors, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(SaveRefusal, CountsEachSetsPixelsAndNamesTheKey)
{
    ImportWith(GetParam().Pixels);
    try {
        doc.SaveRom(dir.filePath(QStringLiteral("out.rom")));
        ADD_FAILURE() << "the save went through";
    } catch (const EUncodedPixel& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SaveRefusal,
    ::testing::Values(
        TRefusalCase{"BothSets", kStrays,
                     "Cannot save: font set Main, column 100, row 0 (font columns count from 0) has the colour "
                     "#010203, which is not in the palette.\nMain holds 4 and Yellow 1 pixels whose colours are "
                     "outside the palette; F3 finds them."},
        TRefusalCase{"OneInYellow", {{FontSet::Yellow, 50, 6, Stray}},
                     "Cannot save: font set Yellow, column 50, row 6 (font columns count from 0) has the colour "
                     "#010203, which is not in the palette.\nYellow holds 1 pixel whose colour is outside the "
                     "palette; F3 finds it."},
        TRefusalCase{"TwoInMain", {{FontSet::Main, 20, 3, Stray}, {FontSet::Main, 21, 3, Stray}},
                     "'$' is not a valid integer value\nCannot save: font set Main, column 20, row 3 (font columns "
                     "count from 0) has the colour #010203, which is not in the palette.\nMain holds 2 pixels whose "
                     "colours are outside the palette; F3 finds them."}),
    [](const ::testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.Name); });

} // namespace
