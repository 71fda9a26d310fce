// The editing session's rules and its document history, without widgets:
// sequences of the operations a user performs and the fonts, set, view and
// position they must end in.
#include "editor/EditSession.h"

#include "editor/WorkStrip.h"
#include "exchange/ExchangeCore.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/SessionActions.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test starts with a generated ROM open: Main, italic view, column 0, empty history. Columns
// are named in three ways here: the edit window's cell (0-9), the strip column, which is the cell
// plus CurPos, and the font column, which FontColumn derives from the strip column.
class EditSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rom = MakeRom(ReleaseMK(), DefaultRomSize, 11);
        romPath = Path("game.rom");
        WriteBytes(romPath.toStdString(), rom);
        // Fatal, because the tests would otherwise run on a session without a document.
        ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
        // A copy taken before the tests edit; it is what undoing must lead back to.
        opened = session.Fonts();
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    const TEditSession& Ed() const { return session; }

    // A click on edit-window cell (column, row) with the pen of `panel`, as
    // the window reports it: a move there, press, click, release.
    void Click(int column, int row, int panel) { ClickCell(session, column, row, panel); }

    // A palette panel whose colour differs from the strip pixel under the
    // edit-window cell, so that painting it is a change.
    int PanelChanging(int column, int row) const
    {
        // The choice depends on the present position and view, so tests scroll and switch first
        // and ask for the panel right before the click. With the pixel's own colour the stroke
        // would change nothing and be no step.
        return PanelNotIn({Ed().WorkStrip().Pixel(Ed().CurPos() + column, row)});
    }

    // The font column that strip column x of `row` shows in the current view.
    int FontColumn(int x, int row) const
    {
        // Strip column 145 in row 1 of the italic view is font column 145 + 7 - 2 = 150; upright
        // it would be 152. Cells in the italic strip's margins have no font pixel, so the result
        // has no meaning for them.
        const int shift = !Ed().ItalicMode() ? 0 : row < 2 ? 2 : row < 4 ? 1 : 0;
        return x + 7 - shift;
    }

    // The strip's width is checked beside the flags, so a session that reports one view but built
    // its strip for the other is caught: Main has 382 columns upright and 383 italic.
    void ExpectScene(FontSet set, bool italic, int curPos) const
    {
        EXPECT_EQ(Ed().ActiveFontSet(), set);
        EXPECT_EQ(Ed().ItalicMode(), italic);
        EXPECT_EQ(Ed().CurPos(), curPos);
        EXPECT_EQ(Ed().WorkStrip().Width(), StripWidth(set, italic));
    }

    QTemporaryDir dir;
    std::vector<std::uint8_t> rom;
    QString romPath;
    TEditSession session;
    TFontData opened;
};

// ---- Rules ------------------------------------------------------------------

TEST_F(EditSessionTest, OpenShowsMainAtColumnZeroInTheCurrentView)
{
    EXPECT_TRUE(session.Editing());
    ExpectScene(FontSet::Main, true, 0);
    EXPECT_FALSE(Ed().FontModified());
    EXPECT_FALSE(session.Modified());
    EXPECT_EQ(session.History()->count(), 0);
    // The window shows 10 cells of a strip 383 wide, so its left column can go up to 383 - 10 =
    // 373.
    EXPECT_EQ(session.CurPosMax(), 373);
    // While a ROM is open, another open does nothing.
    EXPECT_EQ(session.OpenRom(romPath), std::nullopt);
}

// Actions gets the session right after the stroke, with the paint still on the strip alone. Set,
// Italic and CurPos are the scene expected afterwards.
struct TRuleCase {
    const char* Name;
    std::function<void(TEditSession&)> Actions;
    FontSet Set;
    bool Italic;
    int CurPos;
    bool MainHoldsThePaint;  // the painted pixel reached MainFontBitmap
};

class SessionRules : public EditSessionTest, public ::testing::WithParamInterface<TRuleCase> {};

// GoogleTest finds this through the argument's type, so it has to stay in the namespace of
// TRuleCase. Failures then show the case's name in place of its bytes.
void PrintTo(const TRuleCase& c, std::ostream* os) { *os << c.Name; }

// Each case paints cell (3, 5) of Main at column 30 in the italic view, then
// runs its actions.
TEST_P(SessionRules, EndInTheirSceneAndApplyAsTheRulesSay)
{
    const TRuleCase& c = GetParam();
    // Scrolling comes first, since the panel and the font column depend on it: cell 3 becomes
    // strip column 33 and, in row 5, which has no shift, font column 40.
    session.ScrollTo(30);
    const int panel = PanelChanging(3, 5);
    const int fontColumn = FontColumn(30 + 3, 5);
    Click(3, 5, panel);
    ASSERT_TRUE(Ed().FontModified());
    // Without this check, a case that expects the paint in Main could pass on a pixel that had the
    // colour before the actions ran.
    ASSERT_NE(session.Fonts().FontBitmap(FontSet::Main).Pixel(fontColumn, 5), Palette[std::size_t(panel)].Color)
        << "painting reaches the set only when applied";

    c.Actions(session);

    ExpectScene(c.Set, c.Italic, c.CurPos);
    // Two bools are compared, so the line demands the paint where the case says true and its
    // absence where it says false.
    EXPECT_EQ(session.Fonts().FontBitmap(FontSet::Main).Pixel(fontColumn, 5) == Palette[std::size_t(panel)].Color,
              c.MainHoldsThePaint);
    // Whatever happened, a save would see the paint.
    EXPECT_EQ(session.CurrentPixels(FontSet::Main).Pixel(fontColumn, 5), Palette[std::size_t(panel)].Color);
}

// Switching the view or the set and beginning a save put the paint into the set; scrolling and
// closing leave it on the strip. A set switch also goes to column 0 but keeps the view.
const TRuleCase kRules[] = {
    {"ItalicToggleApplies", [](TEditSession& s) { s.SetItalic(false); }, FontSet::Main, false, 30, true},
    {"SetSwitchAfterPaintingApplies", [](TEditSession& s) { s.SelectFontSet(FontSet::Yellow); }, FontSet::Yellow,
     true, 0, true},
    {"ScrollAppliesNothing", [](TEditSession& s) { s.ScrollTo(200); }, FontSet::Main, true, 200, false},
    {"BeginSaveApplies", [](TEditSession& s) { s.BeginSave(); }, FontSet::Main, true, 30, true},
    {"CloseKeepsEverything", [](TEditSession& s) { s.CloseRom(); }, FontSet::Main, true, 30, false},
    {"CurPosClampedByTheUprightView",
     [](TEditSession& s) {
         // 373 is the last position of the italic view. The upright strip is one column narrower,
         // so the switch has to pull the window back to 382 - 10 = 372.
         s.ScrollTo(373);
         s.SetItalic(false);
     },
     FontSet::Main, false, 372, true},
    {"ScrollClampsBothWays",
     [](TEditSession& s) {
         s.ScrollTo(-5);
         s.ScrollTo(1000);
     },
     FontSet::Main, true, 373, false},
    {"ByteOtherThanZeroIsYellow", [](TEditSession& s) { s.SelectFontSet(FontSetOfByte(255)); }, FontSet::Yellow,
     true, 0, true},
};

// Case names become parts of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SessionRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without painting the strip equals its set, so whether a switch applies it
// does not show in the sets; what shows is that the switch is no step and
// leaves both sets as opened.
TEST_F(EditSessionTest, SetSwitchWithoutPaintingIsNoStepAndKeepsBothSetsAsOpened)
{
    session.SelectFontSet(FontSet::Yellow);
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    session.SelectFontSet(FontSet::Main);
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(session.History()->count(), 0);
    EXPECT_FALSE(session.Modified());
}

TEST_F(EditSessionTest, ImportReturnsToMainAtZeroAndDropsUnappliedPainting)
{
    // An export of the opened fonts with one Yellow pixel changed.
    TBitmap32 yellow = opened.FontBitmap(FontSet::Yellow);
    // Choosing a palette colour other than the present one makes the picture differ from the
    // document in just this pixel.
    const TColor32 newColor = Palette[std::size_t(PanelNotIn({yellow.Pixel(40, 2)}))].Color;
    yellow.SetPixel(40, 2, newColor);
    const QString picture = Path("fonts.bmp");
    ExportBMP(opened.FontBitmap(FontSet::Main), yellow, picture);

    // The switch to Yellow sets the position to 0, so the scroll has to come after it. Set,
    // position and an unapplied stroke are what the import must reset; the upright view is what it
    // must keep.
    session.SelectFontSet(FontSet::Yellow);
    session.SetItalic(false);
    session.ScrollTo(100);
    Click(0, 0, PanelChanging(0, 0));  // painting not yet applied
    ASSERT_TRUE(Ed().FontModified());

    session.ImportBmp(picture);

    ExpectScene(FontSet::Main, false, 0);
    EXPECT_FALSE(Ed().FontModified());
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Yellow) == yellow) << "the Yellow painting is dropped";
    EXPECT_EQ(session.History()->count(), 2);  // the click and the import
}

TEST_F(EditSessionTest, RefusedOpensLeaveTheDocumentAsItWas)
{
    session.ScrollTo(12);
    Click(4, 4, PanelChanging(4, 4));
    // An open is ignored while a ROM is open, so the document has to be closed for the attempts
    // below to be made at all. Closing keeps the fonts and the painted strip, and a refused open
    // must not touch them.
    session.CloseRom();
    const TFontData before = session.Fonts();
    const TBitmap32 strip = Ed().WorkStrip();

    std::vector<std::uint8_t> wrong = MakeRom(ReleaseG(), DefaultRomSize, 3);
    wrong[SerialOffset + SerialLength - 1] = 0x21;
    const QString wrongPath = Path("wrong.rom");
    WriteBytes(wrongPath.toStdString(), wrong);
    const QString shortPath = Path("short.rom");
    // The file ends 10 bytes into the Yellow font, so its pixels are incomplete.
    WriteBytes(shortPath.toStdString(), MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset + 10), 4));

    // A ROM with an unknown serial is an outcome that OpenRom returns; a file that is too short or
    // absent is an exception.
    EXPECT_EQ(session.OpenRom(wrongPath), TLoadOutcome::WrongRom);
    EXPECT_THROW(session.OpenRom(shortPath), EEditorError);
    EXPECT_THROW(session.OpenRom(Path("missing.rom")), EEditorError);

    EXPECT_FALSE(session.Editing());
    // Image, bitmaps, offset and serial are compared one by one, so that traces of a ROM loaded
    // halfway would show.
    EXPECT_TRUE(session.Fonts().RomImage() == before.RomImage());
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == before.FontBitmap(FontSet::Main));
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Yellow) == before.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(session.Fonts().FontOffset(FontSet::Main), before.FontOffset(FontSet::Main));
    EXPECT_EQ(session.Fonts().RomSerial(), before.RomSerial());
    EXPECT_TRUE(Ed().WorkStrip() == strip);
    EXPECT_EQ(Ed().CurPos(), 12);
}

TEST_F(EditSessionTest, SavedBytesCarryThePaintOfBothSets)
{
    session.SetItalic(false);  // upright: strip column x is font column x + 7
    session.ScrollTo(50);
    const int mainPanel = PanelChanging(1, 1);
    Click(1, 1, mainPanel);
    // This switch applies the Main stroke, and BeginSave below applies the Yellow one, so both
    // routes into the sets are covered. It also returns to column 0, so the next click has no
    // scroll position to add.
    session.SelectFontSet(FontSet::Yellow);
    const int yellowPanel = PanelChanging(2, 6);
    Click(2, 6, yellowPanel);  // Yellow column 9, not yet applied
    session.BeginSave();
    const QString out = Path("out.rom");
    session.SaveRom(out);

    // Starting from the original bytes and changing two nibbles demands that the save leaves the
    // rest of the ROM as it was.
    std::vector<std::uint8_t> expected = rom;
    SetFontNibble(expected, ReleaseMK(), FontSet::Main, 50 + 1 + 7, 1, Palette[std::size_t(mainPanel)].Code);
    SetFontNibble(expected, ReleaseMK(), FontSet::Yellow, 2 + 7, 6, Palette[std::size_t(yellowPanel)].Code);
    EXPECT_TRUE(ReadBytes(out.toStdString()) == expected);
    EXPECT_FALSE(session.Modified());
    EXPECT_TRUE(Ed().FontModified()) << "a save leaves FontModified as it was";
}

// ---- History ----------------------------------------------------------------

TEST_F(EditSessionTest, StrokeUndoneWhileAnotherSetIsShownBringsItsSceneBack)
{
    session.ScrollTo(25);
    const TBitmap32 before = Ed().WorkStrip();
    // A drag over three cells: one step.
    session.PickPen(PanelChanging(2, 3));
    // With the position at 25, cells 2, 3 and 4 are strip columns 27, 28 and 29. The step is
    // complete at the release, not at the press.
    session.PointerMove(2, 3);
    session.PointerPress();
    session.PointerMove(3, 3);
    session.PointerMove(4, 4);
    session.PointerRelease();
    const TBitmap32 after = Ed().WorkStrip();
    ASSERT_FALSE(after == before);
    ASSERT_EQ(session.History()->count(), 1);

    // Set, view and position are all changed, so that Undo has to restore each of them itself.
    session.SelectFontSet(FontSet::Yellow);
    session.SetItalic(false);
    session.ScrollTo(90);
    EXPECT_EQ(session.History()->count(), 1) << "switching the set or the view keeps the history";

    // Attached after the switches above, so that the signals counted are those of Undo.
    QSignalSpy viewSpy(&session, &TEditSession::ViewChanged);
    QSignalSpy positionSpy(&session, &TEditSession::PositionChanged);
    session.Undo();
    ExpectScene(FontSet::Main, true, 25);
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_TRUE(session.CurrentPixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(session.CurrentPixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    // One ViewChanged is allowed, with the set and the italic flag. PositionChanged may come more
    // than once; the last must carry the final position and the italic view's greatest, 373.
    ASSERT_EQ(viewSpy.count(), 1);
    EXPECT_EQ(viewSpy[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_TRUE(viewSpy[0][1].toBool());
    ASSERT_FALSE(positionSpy.isEmpty());
    EXPECT_EQ(positionSpy.back()[0].toInt(), 25);
    EXPECT_EQ(positionSpy.back()[1].toInt(), 373);
    EXPECT_FALSE(session.Modified());

    // The session is moved away again because Redo, too, has to bring its scene back. The switch
    // must not drop the step that waits for redo.
    session.SelectFontSet(FontSet::Yellow);
    session.Redo();
    ExpectScene(FontSet::Main, true, 25);
    EXPECT_TRUE(Ed().WorkStrip() == after);
    EXPECT_TRUE(session.Modified());
}

TEST_F(EditSessionTest, ImportIsOneStepForBothSetsAndItsScene)
{
    TBitmap32 main = opened.FontBitmap(FontSet::Main), yellow = opened.FontBitmap(FontSet::Yellow);
    // Two different fills would show if the import mixed up the sets or left one out.
    main.Clear(Palette[2].Color);
    yellow.Clear(Palette[3].Color);
    const QString picture = Path("new.bmp");
    ExportBMP(main, yellow, picture);

    session.SelectFontSet(FontSet::Yellow);
    session.SetItalic(false);
    session.ScrollTo(77);
    Click(5, 5, PanelChanging(5, 5));  // unapplied painting in Yellow
    // Strip and sets are kept apart because the stroke is on the strip and not yet in the Yellow
    // bitmap. Undo must bring both back as they were, without applying the stroke.
    const TBitmap32 strip = Ed().WorkStrip();
    const TFontData fontsBefore = session.Fonts();

    session.ImportBmp(picture);
    // The stroke is one step and the import the other, though the import replaces both sets and
    // drops the stroke.
    ASSERT_EQ(session.History()->count(), 2);
    ExpectScene(FontSet::Main, false, 0);

    session.Undo();
    ExpectScene(FontSet::Yellow, false, 77);
    EXPECT_TRUE(Ed().WorkStrip() == strip) << "the unapplied painting comes back";
    EXPECT_TRUE(Ed().FontModified());
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == fontsBefore.FontBitmap(FontSet::Main));
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Yellow) == fontsBefore.FontBitmap(FontSet::Yellow));

    session.Redo();
    ExpectScene(FontSet::Main, false, 0);
    EXPECT_FALSE(Ed().FontModified());
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == main);
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Yellow) == yellow);

    // An import of what the document already holds is no step.
    const QString same = Path("same.bmp");
    ExportBMP(main, yellow, same);
    // Leaving Main first makes the return to Main at column 0 visible, which happens even when the
    // import changes nothing.
    session.SelectFontSet(FontSet::Yellow);
    session.ImportBmp(same);
    EXPECT_EQ(session.History()->count(), 2);
    ExpectScene(FontSet::Main, false, 0);
}

TEST_F(EditSessionTest, UndoAndRedoPastTheEndsDoNothing)
{
    session.Undo();
    session.Redo();
    EXPECT_TRUE(Ed().WorkStrip().Width() == 383 && !Ed().FontModified());

    Click(3, 1, PanelChanging(3, 1));
    const TBitmap32 painted = Ed().WorkStrip();
    // At the newest step there is nothing to redo. The same is tried at the other end below, with
    // two undos more than there are steps.
    session.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == painted);
    session.Undo();
    const TBitmap32 start = Ed().WorkStrip();
    session.Undo();
    session.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == start);
    EXPECT_EQ(session.History()->index(), 0);
}

TEST_F(EditSessionTest, StrokeThatChangesNothingIsNoStep)
{
    const int same = PanelOf(Ed().WorkStrip().Pixel(6, 2));
    // PanelOf gives a negative number for a colour outside the palette, which could not serve as a
    // pen.
    ASSERT_GE(same, 0) << "a generated ROM holds palette colours only";
    Click(6, 2, same);
    EXPECT_EQ(session.History()->count(), 0);
    EXPECT_FALSE(session.Modified());
}

TEST_F(EditSessionTest, UndoWaitsWhileAStrokeIsPainted)
{
    // Gives the history a step that Undo could take back; on an empty history the test would pass
    // without any waiting.
    Click(3, 1, PanelChanging(3, 1));
    session.PickPen(PanelChanging(2, 2));
    session.PointerMove(2, 2);
    session.PointerPress();
    session.PointerMove(3, 2);
    const TBitmap32 mid = Ed().WorkStrip();
    session.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == mid);
    session.PointerRelease();
    // Shows that the first step was still in place when the stroke was added. Had Undo taken it
    // back, the new step would have replaced it on the stack and the count would be 1.
    EXPECT_EQ(session.History()->count(), 2);
}

TEST_F(EditSessionTest, OpenAndCloseClearTheHistory)
{
    Click(3, 1, PanelChanging(3, 1));
    ASSERT_EQ(session.History()->count(), 1);
    session.CloseRom();
    EXPECT_EQ(session.History()->count(), 0);
    // Closing takes the unsaved mark away together with the history, although the paint was not
    // saved.
    EXPECT_FALSE(session.Modified());
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    Click(2, 2, PanelChanging(2, 2));
    session.CloseRom();
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    EXPECT_EQ(session.History()->count(), 0);
    // With the steps of the former document gone, Undo has nothing to apply to the newly opened
    // fonts.
    session.Undo();
    EXPECT_TRUE(session.Fonts().FontBitmap(FontSet::Main) == opened.FontBitmap(FontSet::Main));
}

TEST_F(EditSessionTest, ModifiedFollowsSaveAndUndoToTheSavedState)
{
    QSignalSpy modified(&session, &TEditSession::ModifiedChanged);
    Click(3, 1, PanelChanging(3, 1));
    EXPECT_TRUE(session.Modified());
    // BeginSave puts the unapplied stroke into the set, and SaveRom then writes the sets. The
    // saved state lies after the first step of the history.
    session.BeginSave();
    session.SaveRom(Path("saved.rom"));
    EXPECT_FALSE(session.Modified());

    Click(2, 2, PanelChanging(2, 2));
    EXPECT_TRUE(session.Modified());
    session.Undo();
    EXPECT_FALSE(session.Modified()) << "back at the saved state";
    session.Undo();
    EXPECT_TRUE(session.Modified()) << "before the saved state";
    // Click, save, click and two undos turn the mark five times: true, false, true, false, true.
    // Further signals are allowed.
    ASSERT_GE(modified.count(), 5);
    EXPECT_TRUE(modified.back()[0].toBool());

    // A failed save keeps the mark.
    session.Redo();
    session.Redo();
    Click(3, 3, PanelChanging(3, 3));
    // The folder does not exist, so the file cannot be made. The session is two steps past the
    // saved state here, and the mark has to stay.
    EXPECT_THROW(session.SaveRom(Path("no-such-folder/x.rom")), EEditorError);
    EXPECT_TRUE(session.Modified());
}

TEST_F(EditSessionTest, UndoAllReturnsTheOpenedFonts)
{
    // Painting in both sets and both views, an import between, then every
    // step undone.
    Click(4, 0, PanelChanging(4, 0));
    session.SetItalic(false);
    // 372 is the last upright position, and cell 9 is then strip column 381, the last of the 382.
    session.ScrollTo(372);
    Click(9, 6, PanelChanging(9, 6));
    session.SelectFontSet(FontSet::Yellow);
    Click(4, 3, PanelChanging(4, 3));
    const QString picture = Path("mid.bmp");
    session.ExportBmp(picture);
    session.ImportBmp(picture);
    session.SetItalic(true);
    session.ScrollTo(350);
    Click(9, 0, PanelChanging(9, 0));

    // Runs until no step is left and not a fixed number of times, so the test does not depend on
    // whether the import counted as a step.
    while (session.History()->canUndo())
        session.Undo();
    EXPECT_TRUE(session.CurrentPixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(session.CurrentPixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    EXPECT_FALSE(session.Modified());
}

// ---- Clipboard ----------------------------------------------------------------

// A picture of distinct colours, none of them a strip pixel's, some with
// alpha below 255: what goes in must come out exactly.
TBitmap32 Distinct(int width, int height)
{
    // The casts to bytes wrap in wide pictures: x = 13, y = 0 gives an alpha of 260, stored as 4.
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, Color32(std::uint8_t(10 + x), std::uint8_t(200 - y), 77, std::uint8_t(x * 20 + y)));
    return picture;
}

// Columns and Rows are smaller than Width and Height where the picture is cut, at the strip's
// right end or below row 6.
struct TPasteCase {
    const char* Name;
    bool Italic;
    int CurPos;
    int Width, Height;       // of the picture
    int Columns, Rows;       // of the strip that change
    // Edit-window cells among them that keep their pixel: the italic
    // strip's margins hold no font pixel and take no paste.
    std::vector<std::pair<int, int>> Margins;
};

void PrintTo(const TPasteCase& c, std::ostream* os) { *os << c.Name; }

class PasteTest : public EditSessionTest, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(PasteTest, ChangesExactlyTheCoveredCellsAsOneStep)
{
    const TPasteCase& c = GetParam();
    session.SetItalic(c.Italic);
    session.ScrollTo(c.CurPos);
    // Guards the table: a position out of range would be clamped and the expected cells would be
    // off. The view is set before the scroll because the range depends on it, 373 italic and 372
    // upright for Main.
    ASSERT_EQ(Ed().CurPos(), c.CurPos);
    const TBitmap32 before = Ed().WorkStrip();
    const TBitmap32 picture = Distinct(c.Width, c.Height);

    ASSERT_TRUE(session.Paste(picture));

    // The picture's top left pixel belongs at strip column CurPos, row 0. Starting from the strip
    // as it was makes changes outside the covered area fail too.
    TBitmap32 expected = before;
    for (int y = 0; y < c.Rows; ++y)
        for (int x = 0; x < c.Columns; ++x)
            if (std::find(c.Margins.begin(), c.Margins.end(), std::pair{x, y}) == c.Margins.end())
                expected.SetPixel(c.CurPos + x, y, picture.Pixel(x, y));
    EXPECT_TRUE(Ed().WorkStrip() == expected);
    EXPECT_TRUE(Ed().FontModified());
    EXPECT_TRUE(session.Modified());
    ASSERT_EQ(session.History()->count(), 1);

    // Moves the window away so that Undo has to bring back the position of the paste and not just
    // its pixels.
    session.ScrollTo(0);
    session.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_EQ(Ed().CurPos(), c.CurPos);
    session.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == expected);
}

// The strip bounds a paste, not the 10 cells on view: 12 columns at position 5 all arrive, while
// from 373 a width of 40 is cut to 383 - 373 = 10.
const TPasteCase kPastes[] = {
    {"WindowAtColumn40", false, 40, 10, 7, 10, 7, {}},
    {"SmallerThanTheWindow", false, 100, 3, 2, 3, 2, {}},
    {"LargerIsCutBelowRow6", true, 5, 12, 30, 12, 7, {}},
    // Strip column 382 (cell 9) holds no font pixel in rows 2-6.
    {"CutAtTheStripsRightEnd", true, 373, 40, 7, 10, 7, {{9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}}},
    {"WholeStripFromColumn0", false, 0, 382, 7, 382, 7, {}},
    // Strip columns 0 and 1 of rows 0-1 and column 0 of rows 2-3 hold none.
    {"ItalicLeftEnd", true, 0, 10, 7, 10, 7, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Table, PasteTest, ::testing::ValuesIn(kPastes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditSessionTest, CopiesHoldTheStripPixelsOfTheViewShown)
{
    session.ScrollTo(40);
    session.PointerMove(2, 2);  // a pen preview there must not be copied
    const TBitmap32 window = session.CopyEditWindow();
    ASSERT_EQ(window.Width(), 10);
    ASSERT_EQ(window.Height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(window.Pixel(x, y), Ed().WorkStrip().Pixel(40 + x, y)) << x << "," << y;
    EXPECT_TRUE(session.CopyStrip() == Ed().WorkStrip());
    EXPECT_EQ(session.CopyStrip().Width(), 383);

    // Copy in Main, paste in Yellow, save: Yellow's pixels are Main's, byte
    // for byte, in the same view.
    session.SetItalic(false);
    // Copy and paste both happen in the upright view, where strip column x is font column x + 7 in
    // each row, so the nibbles compared below are at 40 + 7 + x in Main and 200 + 7 + x in Yellow.
    session.ScrollTo(40);
    const TBitmap32 copied = session.CopyEditWindow();
    session.SelectFontSet(FontSet::Yellow);
    session.ScrollTo(200);
    ASSERT_TRUE(session.Paste(copied));
    // Pasted pixels lie on the strip like paint and have to be applied to Yellow before the file
    // is written.
    session.BeginSave();
    const QString out = Path("pasted.rom");
    session.SaveRom(out);
    const std::vector<std::uint8_t> saved = ReadBytes(out.toStdString());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(FontNibble(saved, ReleaseMK(), FontSet::Yellow, 200 + 7 + x, y),
                      FontNibble(saved, ReleaseMK(), FontSet::Main, 40 + 7 + x, y))
                << x << "," << y;
}

TEST_F(EditSessionTest, OversizePictureIsRefusedAndChangesNothing)
{
    const TBitmap32 before = Ed().WorkStrip();
    // Each side is tried one over the limit while the other is small; the last line of the test
    // shows that the limit itself is accepted.
    EXPECT_FALSE(session.Paste(TBitmap32(TEditSession::MaxPasteSide + 1, 7)));
    EXPECT_FALSE(session.Paste(TBitmap32(3, TEditSession::MaxPasteSide + 1)));
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_FALSE(Ed().FontModified());
    EXPECT_EQ(session.History()->count(), 0);
    EXPECT_TRUE(session.Paste(Distinct(TEditSession::MaxPasteSide, 7)));
}

// ---- Moves ------------------------------------------------------------------

TEST_F(EditSessionTest, OverviewPressPutsTheColumnDrawnThereAtTheWindowsLeft)
{
    // The new position is From + Column - 83, kept within 0 and 373: 100 + 0 - 83 = 17, 10 + 0 -
    // 83 is raised to 0, and 370 + 166 - 83 = 453 is lowered to 373.
    struct TCase {
        int From, Column, Expected;
    };
    // Column 83 is where CurPos is drawn.
    const TCase cases[] = {{100, 83, 100}, {100, 0, 17}, {100, 166, 183}, {10, 0, 0}, {370, 166, 373}, {0, 92, 9}};
    for (const TCase& c : cases) {
        session.ScrollTo(c.From);
        session.OverviewPress(c.Column);
        EXPECT_EQ(Ed().CurPos(), c.Expected) << c.From << " " << c.Column;
    }
    // A drag keeps the picture of its press.
    session.ScrollTo(100);
    // Moves count from the position at the press, 100: the press gives 107, the move to 100 gives
    // 117 and the move to 60 gives 77. Counting from the latest position instead would end at 117
    // - 83 + 60 = 94.
    session.OverviewPress(90);
    session.OverviewMove(100);
    session.OverviewMove(60);
    EXPECT_EQ(Ed().CurPos(), 100 - 83 + 60);
}

TEST_F(EditSessionTest, ScrollByMovesAndClamps)
{
    session.ScrollBy(10);
    EXPECT_EQ(Ed().CurPos(), 10);
    session.ScrollBy(-25);
    EXPECT_EQ(Ed().CurPos(), 0);
    session.ScrollTo(370);
    session.ScrollBy(10);
    EXPECT_EQ(Ed().CurPos(), 373);
}

// ---- A refused save shows its pixel ----------------------------------------------

TEST_F(EditSessionTest, RefusedSaveMovesTheEditWindowToThePixel)
{
    // Main column 150, row 1 gets a colour without a code through an import.
    TBitmap32 main = opened.FontBitmap(FontSet::Main);
    main.SetPixel(150, 1, Color32(1, 2, 3));
    const QString picture = Path("stray.bmp");
    ExportBMP(main, opened.FontBitmap(FontSet::Yellow), picture);
    // The import accepts the colour and reports the pixel; it is the save that refuses it. Column
    // is the font column, not a strip column.
    const std::vector<TUncodedPixel> uncoded = session.ImportBmp(picture);
    ASSERT_EQ(uncoded.size(), 1u);
    EXPECT_EQ(uncoded[0].Column, 150);
    EXPECT_EQ(uncoded[0].Row, 1);
    // At 0 the window shows strip columns 0-9, so the pixel is out of view and the save has to
    // bring it in.
    ASSERT_EQ(Ed().CurPos(), 0);

    const QString out = Path("refused.rom");
    session.BeginSave();
    try {
        session.SaveRom(out);
        // A save that succeeds would otherwise slip through, since the check in the handler would
        // not run.
        ADD_FAILURE() << "the save went through";
    } catch (const EUncodedPixel& e) {
        EXPECT_EQ(e.Pixel.Column, 150);
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    // Italic row 1: strip column = font column - 7 + 2 = 145, now in view.
    EXPECT_LE(Ed().CurPos(), 145);
    EXPECT_GT(Ed().CurPos() + 10, 145);

    // In the other set, the view stays.
    session.SelectFontSet(FontSet::Yellow);
    session.ScrollTo(3);
    // The pixel without a code is in Main, so the save is refused here as well, but a column of
    // Main says nothing about where to go in Yellow.
    EXPECT_THROW(session.SaveRom(out), EUncodedPixel);
    EXPECT_EQ(Ed().CurPos(), 3);
}

TEST_F(EditSessionTest, PatchFormatAndNameFollowSuffixThenChoice)
{
    Click(3, 1, PanelChanging(3, 1));
    session.BeginSave();
    struct TCase {
        const char* Name;
        TPatchFormat Chosen;
        const char* Written;
        const char* Magic;
    };
    // A .ips or .bps suffix decides the format, in capitals too, and overrides the choice. Without
    // a suffix the choice decides and its suffix is added; with another one, such as .dat, the
    // choice decides and the name stays.
    const TCase cases[] = {
        {"a", TPatchFormat::Bps, "a.bps", "BPS1"},
        {"b", TPatchFormat::Ips, "b.ips", "PATCH"},
        {"c.ips", TPatchFormat::Bps, "c.ips", "PATCH"},
        {"d.BPS", TPatchFormat::Ips, "d.BPS", "BPS1"},
        {"e.dat", TPatchFormat::Ips, "e.dat", "PATCH"},
    };
    for (const TCase& c : cases) {
        const QString written = session.SavePatch(Path(c.Name), c.Chosen);
        EXPECT_EQ(written, Path(c.Written)) << c.Name;
        const std::vector<std::uint8_t> bytes = ReadBytes(written.toStdString());
        const std::string magic(c.Magic);
        // Fatal, as the prefix below is cut out with iterators that must stay within the file's
        // bytes.
        ASSERT_GE(bytes.size(), magic.size()) << c.Name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(magic.size())), magic) << c.Name;
    }
    EXPECT_TRUE(session.Modified()) << "a patch is no save of the ROM";
}

} // namespace
