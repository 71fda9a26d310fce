// The document's rules and its history, without widgets: sequences of the
// operations a user performs (on the document, and on the edit-box tool
// over it) and the fonts, set, view and position they must end in.
#include "editor/Document.h"
#include "editor/EditBoxTool.h"

#include "editor/WorkStrip.h"
#include "exchange/ExchangeCore.h"
#include "text/GlyphMap.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/PatchApplier.h"
#include "support/RomFactory.h"
#include "support/SessionActions.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rom = MakeRom(ReleaseMK(), DefaultRomSize, 11);
        romPath = Path("game.rom");
        WriteBytes(romPath.toStdString(), rom);
        ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
        opened = doc.Fonts();
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    const TDocument& Ed() const { return doc; }

    // A click on edit-window cell (column, row) with the pen of `panel`, as
    // the window reports it: a move there, press, click, release.
    void Click(int column, int row, int panel) { ClickCell(tool, column, row, panel); }

    // A palette panel whose colour differs from the strip pixel under the
    // edit-window cell, so that painting it is a change.
    int PanelChanging(int column, int row) const
    {
        return PanelNotIn({Ed().WorkStrip().Pixel(Ed().CurPos() + column, row)});
    }

    // The font column that strip column x of `row` shows in the current view.
    int FontColumn(int x, int row) const
    {
        const int shift = !Ed().ItalicMode() ? 0 : row < 2 ? 2 : row < 4 ? 1 : 0;
        return x + 7 - shift;
    }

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
    TDocument doc;
    TEditBoxTool tool{doc};
    TFontData opened;
};

// ---- Rules ------------------------------------------------------------------

TEST_F(DocumentTest, OpenShowsMainAtColumnZeroInTheCurrentView)
{
    EXPECT_TRUE(doc.Editing());
    ExpectScene(FontSet::Main, true, 0);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_EQ(doc.CurPosMax(), 373);
    EXPECT_EQ(doc.RomPath(), romPath);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    // While a ROM is open, another open does nothing.
    EXPECT_EQ(doc.OpenRom(romPath), std::nullopt);
}

struct TRuleCase {
    const char* Name;
    std::function<void(TDocument&)> Actions;
    FontSet Set;
    bool Italic;
    int CurPos;
};

class SceneRules : public DocumentTest, public ::testing::WithParamInterface<TRuleCase> {};

void PrintTo(const TRuleCase& c, std::ostream* os) { *os << c.Name; }

// Each case paints cell (3, 5) of Main at column 30 in the italic view, then
// runs its actions. The paint is in Main's pixels from the click on,
// whatever the scene does after.
TEST_P(SceneRules, EndInTheirSceneWithThePaintInItsSet)
{
    const TRuleCase& c = GetParam();
    doc.ScrollTo(30);
    const int panel = PanelChanging(3, 5);
    const int fontColumn = FontColumn(30 + 3, 5);
    Click(3, 5, panel);
    const TColor32 paint = Palette[std::size_t(panel)].Color;
    ASSERT_EQ(doc.Pixels(FontSet::Main).Pixel(fontColumn, 5), paint) << "painting writes the set at once";

    c.Actions(doc);

    ExpectScene(c.Set, c.Italic, c.CurPos);
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(fontColumn, 5), paint);
    if (c.Set == FontSet::Main) {  // row 5 leans in neither view
        EXPECT_EQ(Ed().WorkStrip().Pixel(fontColumn - 7, 5), paint) << "the strip shows the set as it is";
    }
    EXPECT_EQ(doc.History()->count(), doc.Editing() ? 1 : 0) << "a scene change is no step";
}

const TRuleCase kRules[] = {
    {"ItalicToggleKeepsTheColumn", [](TDocument& s) { s.SetItalic(false); }, FontSet::Main, false, 30},
    {"SetSwitchOpensAtColumnZero", [](TDocument& s) { s.SelectFontSet(FontSet::Yellow); }, FontSet::Yellow, true,
     0},
    {"SameSetAgainOpensAtColumnZero", [](TDocument& s) { s.SelectFontSet(FontSet::Main); }, FontSet::Main, true, 0},
    {"Scroll", [](TDocument& s) { s.ScrollTo(200); }, FontSet::Main, true, 200},
    {"CloseKeepsTheScene", [](TDocument& s) { s.CloseRom(); }, FontSet::Main, true, 30},
    {"CurPosClampedByTheUprightView",
     [](TDocument& s) {
         s.ScrollTo(373);
         s.SetItalic(false);
     },
     FontSet::Main, false, 372},
    {"ScrollClampsBothWays",
     [](TDocument& s) {
         s.ScrollTo(-5);
         s.ScrollTo(1000);
     },
     FontSet::Main, true, 373},
    {"ByteOtherThanZeroIsYellow", [](TDocument& s) { s.SelectFontSet(FontSetOfByte(255)); }, FontSet::Yellow, true,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, SceneRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.Name); });

// A switch of set or view is no step and leaves both sets as opened.
TEST_F(DocumentTest, SetSwitchWithoutPaintingIsNoStepAndKeepsBothSetsAsOpened)
{
    doc.SelectFontSet(FontSet::Yellow);
    doc.SetItalic(false);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    doc.SelectFontSet(FontSet::Main);
    doc.SetItalic(true);
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
}

TEST_F(DocumentTest, ImportReturnsToMainAtZeroAndReplacesBothSets)
{
    // An export of the opened fonts with one Yellow pixel changed.
    TBitmap32 yellow = opened.FontBitmap(FontSet::Yellow);
    const TColor32 newColor = Palette[std::size_t(PanelNotIn({yellow.Pixel(40, 2)}))].Color;
    yellow.SetPixel(40, 2, newColor);
    const QString picture = Path("fonts.bmp");
    ExportBMP(opened.FontBitmap(FontSet::Main), yellow, picture);

    doc.SelectFontSet(FontSet::Yellow);
    doc.SetItalic(false);
    doc.ScrollTo(100);
    Click(0, 0, PanelChanging(0, 0));  // Yellow column 107, which the picture does not have
    ASSERT_FALSE(doc.Pixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));

    doc.ImportBmp(picture);

    ExpectScene(FontSet::Main, false, 0);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == yellow) << "the picture replaces the painted set";
    EXPECT_EQ(doc.History()->count(), 2);  // the click and the import
}

TEST_F(DocumentTest, RefusedOpensLeaveTheDocumentAsItWas)
{
    doc.ScrollTo(12);
    Click(4, 4, PanelChanging(4, 4));
    doc.CloseRom();
    const TFontData before = doc.Fonts();
    const TBitmap32 strip = Ed().WorkStrip();

    std::vector<std::uint8_t> wrong = MakeRom(ReleaseG(), DefaultRomSize, 3);
    wrong[SerialOffset + SerialLength - 1] = 0x21;
    const QString wrongPath = Path("wrong.rom");
    WriteBytes(wrongPath.toStdString(), wrong);
    const QString shortPath = Path("short.rom");
    WriteBytes(shortPath.toStdString(), MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset + 10), 4));

    EXPECT_EQ(doc.OpenRom(wrongPath), TLoadOutcome::WrongRom);
    EXPECT_THROW(doc.OpenRom(shortPath), EEditorError);
    EXPECT_THROW(doc.OpenRom(Path("missing.rom")), EEditorError);

    EXPECT_FALSE(doc.Editing());
    EXPECT_TRUE(doc.Fonts().RomImage() == before.RomImage());
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == before.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == before.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(doc.Fonts().FontOffset(FontSet::Main), before.FontOffset(FontSet::Main));
    EXPECT_EQ(doc.Fonts().RomSerial(), before.RomSerial());
    EXPECT_TRUE(Ed().WorkStrip() == strip);
    EXPECT_EQ(Ed().CurPos(), 12);
}

TEST_F(DocumentTest, SavedBytesCarryThePaintOfBothSets)
{
    doc.SetItalic(false);  // upright: strip column x is font column x + 7
    doc.ScrollTo(50);
    const int mainPanel = PanelChanging(1, 1);
    Click(1, 1, mainPanel);
    doc.SelectFontSet(FontSet::Yellow);
    const int yellowPanel = PanelChanging(2, 6);
    Click(2, 6, yellowPanel);  // Yellow column 9, in the set being edited
    const QString out = Path("out.rom");
    doc.SaveRom(out);

    std::vector<std::uint8_t> expected = rom;
    SetFontNibble(expected, ReleaseMK(), FontSet::Main, 50 + 1 + 7, 1, Palette[std::size_t(mainPanel)].Code);
    SetFontNibble(expected, ReleaseMK(), FontSet::Yellow, 2 + 7, 6, Palette[std::size_t(yellowPanel)].Code);
    EXPECT_TRUE(ReadBytes(out.toStdString()) == expected);
    EXPECT_FALSE(doc.Modified());
    ExpectScene(FontSet::Yellow, false, 0);
}

// ---- History ----------------------------------------------------------------

TEST_F(DocumentTest, StrokeUndoneWhileAnotherSetIsShownBringsItsSceneBack)
{
    doc.ScrollTo(25);
    const TBitmap32 before = Ed().WorkStrip();
    // A drag over three cells: one step.
    tool.PickPen(PanelChanging(2, 3));
    tool.PointerMove(2, 3);
    tool.PointerPress(2, 3);
    tool.PointerMove(3, 3);
    tool.PointerMove(4, 4);
    tool.PointerRelease();
    const TBitmap32 after = Ed().WorkStrip();
    ASSERT_FALSE(after == before);
    ASSERT_EQ(doc.History()->count(), 1);

    doc.SelectFontSet(FontSet::Yellow);
    doc.SetItalic(false);
    doc.ScrollTo(90);
    EXPECT_EQ(doc.History()->count(), 1) << "switching the set or the view keeps the history";

    QSignalSpy viewSpy(&doc, &TDocument::ViewChanged);
    QSignalSpy positionSpy(&doc, &TDocument::PositionChanged);
    doc.Undo();
    ExpectScene(FontSet::Main, true, 25);
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    ASSERT_EQ(viewSpy.count(), 1);
    EXPECT_EQ(viewSpy[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_TRUE(viewSpy[0][1].toBool());
    ASSERT_FALSE(positionSpy.isEmpty());
    EXPECT_EQ(positionSpy.back()[0].toInt(), 25);
    EXPECT_EQ(positionSpy.back()[1].toInt(), 373);
    EXPECT_FALSE(doc.Modified());

    doc.SelectFontSet(FontSet::Yellow);
    doc.Redo();
    ExpectScene(FontSet::Main, true, 25);
    EXPECT_TRUE(Ed().WorkStrip() == after);
    EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentTest, ImportIsOneStepForBothSetsAndItsScene)
{
    TBitmap32 main = opened.FontBitmap(FontSet::Main), yellow = opened.FontBitmap(FontSet::Yellow);
    main.Clear(Palette[2].Color);
    yellow.Clear(Palette[3].Color);
    const QString picture = Path("new.bmp");
    ExportBMP(main, yellow, picture);

    doc.SelectFontSet(FontSet::Yellow);
    doc.SetItalic(false);
    doc.ScrollTo(77);
    Click(5, 5, PanelChanging(5, 5));  // a step in Yellow
    const TBitmap32 strip = Ed().WorkStrip();
    const TFontData fontsBefore = doc.Fonts();

    doc.ImportBmp(picture);
    ASSERT_EQ(doc.History()->count(), 2);
    ExpectScene(FontSet::Main, false, 0);

    doc.Undo();
    ExpectScene(FontSet::Yellow, false, 77);
    EXPECT_TRUE(Ed().WorkStrip() == strip) << "the painting before the import comes back";
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == fontsBefore.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == fontsBefore.FontBitmap(FontSet::Yellow));
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Paint"));

    doc.Redo();
    ExpectScene(FontSet::Main, false, 0);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == main);
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == yellow);

    // An import of what the document already holds is no step.
    const QString same = Path("same.bmp");
    ExportBMP(main, yellow, same);
    doc.SelectFontSet(FontSet::Yellow);
    doc.ImportBmp(same);
    EXPECT_EQ(doc.History()->count(), 2);
    ExpectScene(FontSet::Main, false, 0);
}

TEST_F(DocumentTest, UndoAndRedoPastTheEndsDoNothing)
{
    doc.Undo();
    doc.Redo();
    EXPECT_EQ(Ed().WorkStrip().Width(), 383);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));

    Click(3, 1, PanelChanging(3, 1));
    const TBitmap32 painted = Ed().WorkStrip();
    doc.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == painted);
    doc.Undo();
    const TBitmap32 start = Ed().WorkStrip();
    doc.Undo();
    doc.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == start);
    EXPECT_EQ(doc.History()->index(), 0);
}

TEST_F(DocumentTest, StrokeThatChangesNothingIsNoStep)
{
    const int same = PanelOf(Ed().WorkStrip().Pixel(6, 2));
    ASSERT_GE(same, 0) << "a generated ROM holds palette colours only";
    Click(6, 2, same);
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
}

TEST_F(DocumentTest, UndoAndRedoWaitWhileAStrokeIsPainted)
{
    Click(3, 1, PanelChanging(3, 1));
    Click(4, 1, PanelChanging(4, 1));
    doc.Undo();  // a step to redo
    tool.PickPen(PanelChanging(2, 2));
    tool.PointerMove(2, 2);
    tool.PointerPress(2, 2);
    tool.PointerMove(3, 2);
    ASSERT_TRUE(doc.StrokeOpen());
    const TBitmap32 mid = Ed().WorkStrip();
    const int index = doc.History()->index();
    doc.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == mid);
    doc.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == mid);
    EXPECT_EQ(doc.History()->index(), index);
    tool.PointerRelease();
    EXPECT_FALSE(doc.StrokeOpen());
    EXPECT_EQ(doc.History()->count(), 2) << "the click and the stroke; the step undone was dropped";
    doc.Undo();
    EXPECT_FALSE(Ed().WorkStrip() == mid);
}

TEST_F(DocumentTest, OpenAndCloseClearTheHistory)
{
    Click(3, 1, PanelChanging(3, 1));
    ASSERT_EQ(doc.History()->count(), 1);
    doc.CloseRom();
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    Click(2, 2, PanelChanging(2, 2));
    doc.CloseRom();
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    EXPECT_EQ(doc.History()->count(), 0);
    doc.Undo();
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
}

TEST_F(DocumentTest, ModifiedFollowsSaveAndUndoToTheSavedState)
{
    QSignalSpy modified(&doc, &TDocument::ModifiedChanged);
    Click(3, 1, PanelChanging(3, 1));
    EXPECT_TRUE(doc.Modified());
    doc.SaveRom(Path("saved.rom"));
    EXPECT_FALSE(doc.Modified());

    Click(2, 2, PanelChanging(2, 2));
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    EXPECT_FALSE(doc.Modified()) << "back at the saved state";
    doc.Undo();
    EXPECT_TRUE(doc.Modified()) << "before the saved state";
    ASSERT_GE(modified.count(), 5);
    EXPECT_TRUE(modified.back()[0].toBool());

    // A failed save keeps the mark.
    doc.Redo();
    doc.Redo();
    Click(3, 3, PanelChanging(3, 3));
    EXPECT_THROW(doc.SaveRom(Path("no-such-folder/x.rom")), EEditorError);
    EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentTest, UndoAllReturnsTheOpenedFonts)
{
    // Painting in both sets and both views, an import between, then every
    // step undone.
    Click(4, 0, PanelChanging(4, 0));
    doc.SetItalic(false);
    doc.ScrollTo(372);
    Click(9, 6, PanelChanging(9, 6));
    doc.SelectFontSet(FontSet::Yellow);
    Click(4, 3, PanelChanging(4, 3));
    const QString picture = Path("mid.bmp");
    doc.ExportBmp(picture);
    doc.ImportBmp(picture);
    doc.SetItalic(true);
    doc.ScrollTo(350);
    Click(9, 0, PanelChanging(9, 0));

    while (doc.History()->canUndo())
        doc.Undo();
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    EXPECT_FALSE(doc.Modified());
}

// ---- Strokes ------------------------------------------------------------------

// A fast hand: the press lands on a cell the pointer was never reported
// over, and the next move is already on the next cell. Both cells are
// painted, as one step.
TEST_F(DocumentTest, PressAndMoveStrokePaintsItsFirstCellAsOneStep)
{
    doc.ScrollTo(60);
    const TBitmap32 before = Ed().WorkStrip();
    const int panel = PanelNotIn({before.Pixel(62, 3), before.Pixel(63, 3)});
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    tool.PickPen(panel);
    QSignalSpy pixels(&doc, &TDocument::PixelsChanged);

    tool.PointerPress(2, 3);
    EXPECT_EQ(Ed().WorkStrip().Pixel(62, 3), pen) << "the press paints the cell it lands on";
    EXPECT_EQ(pixels.count(), 1);
    EXPECT_EQ(doc.History()->count(), 1);
    tool.PointerMove(3, 3);
    tool.PointerRelease();

    TBitmap32 expected = before;
    expected.SetPixel(62, 3, pen);
    expected.SetPixel(63, 3, pen);
    EXPECT_TRUE(Ed().WorkStrip() == expected);
    // Italic row 3 leans one column: strip columns 62 and 63 are font
    // columns 68 and 69.
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(68, 3), pen);
    EXPECT_EQ(doc.Pixels(FontSet::Main).Pixel(69, 3), pen);
    ASSERT_EQ(doc.History()->count(), 1) << "one stroke, one step";
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Paint"));

    doc.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
    doc.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == expected);
}

// A stroke that has put every pixel back as it found it is no step: the
// history and the unsaved mark are as before the press. What the stroke
// paints after that is a step of its own.
TEST_F(DocumentTest, StrokeThatPutsEveryPixelBackLeavesNoStep)
{
    Click(5, 5, PanelChanging(5, 5));
    doc.SaveRom(Path("saved.rom"));
    ASSERT_FALSE(doc.Modified());
    const TBitmap32 start = Ed().WorkStrip();
    const int back = PanelOf(start.Pixel(2, 3));
    ASSERT_GE(back, 0) << "a generated ROM holds palette colours only";
    QSignalSpy modified(&doc, &TDocument::ModifiedChanged);

    tool.PickPen(PanelChanging(2, 3));
    tool.PointerPress(2, 3);
    ASSERT_EQ(doc.History()->count(), 2);
    ASSERT_TRUE(doc.Modified());
    tool.PickPen(back);
    tool.PointerMove(2, 3);  // the press's cell again, in its own colour
    EXPECT_TRUE(Ed().WorkStrip() == start);
    EXPECT_EQ(doc.History()->count(), 1) << "no step is left of the stroke";
    EXPECT_FALSE(doc.Modified()) << "back at the saved state";
    ASSERT_EQ(modified.count(), 2);
    EXPECT_FALSE(modified.back()[0].toBool());

    const int panel = PanelChanging(4, 4);
    tool.PickPen(panel);
    tool.PointerMove(4, 4);
    tool.PointerRelease();
    ASSERT_EQ(doc.History()->count(), 2);
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == start) << "the step holds the cell painted after the take-back, and only it";
    EXPECT_FALSE(doc.Modified());
    doc.Undo();
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
}

// A stroke that goes on in another set is two steps: each undo brings back
// the set it painted in.
TEST_F(DocumentTest, StrokeGoingOnInAnotherSetIsAStepInEach)
{
    tool.PickPen(PanelChanging(1, 4));
    tool.PointerPress(1, 4);
    doc.SelectFontSet(FontSet::Yellow);
    tool.PickPen(PanelChanging(2, 4));
    tool.PointerMove(2, 4);
    tool.PointerRelease();
    const TBitmap32 yellow = doc.Pixels(FontSet::Yellow), main = doc.Pixels(FontSet::Main);
    ASSERT_FALSE(yellow == opened.FontBitmap(FontSet::Yellow));
    ASSERT_FALSE(main == opened.FontBitmap(FontSet::Main));
    ASSERT_EQ(doc.History()->count(), 2);

    doc.Undo();
    EXPECT_EQ(Ed().ActiveFontSet(), FontSet::Yellow);
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == opened.FontBitmap(FontSet::Yellow));
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == main);
    doc.SelectFontSet(FontSet::Yellow);
    doc.Undo();
    EXPECT_EQ(Ed().ActiveFontSet(), FontSet::Main);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == opened.FontBitmap(FontSet::Main));
}

// ---- One history ----------------------------------------------------------------

// Every change is one step of one history, the map edits among them, named
// by the texts the Edit menu shows; undo and redo go across all of them in
// order and give back each state exactly.
TEST_F(DocumentTest, OneHistoryHoldsPaintingPicturesAndMapEdits)
{
    // A picture of the fonts as opened with one Yellow pixel of a colour no
    // code has, and a map file to load.
    TBitmap32 yellow = opened.FontBitmap(FontSet::Yellow);
    yellow.SetPixel(30, 2, Color32(1, 2, 3));
    const QString picture = Path("stray.bmp");
    ExportBMP(opened.FontBitmap(FontSet::Main), yellow, picture);
    TGlyphMap loaded(FontSet::Main);
    loaded.SetGlyph(TGlyph{U'a', 20, 3, 4, 0});
    const QString mapFile = Path("other.main.fnt");
    WriteGlyphMap(loaded, opened.FontBitmap(FontSet::Main), mapFile);
    TGlyphMap detected(FontSet::Yellow);
    detected.SetGlyph(TGlyph{U'x', 7, 2, 3, 0});
    detected.SetGlyph(TGlyph{U'y', 10, 2, 3, 0});

    struct TState {
        TBitmap32 Main, Yellow;
        std::optional<TGlyphMap> MainMap, YellowMap;
        bool operator==(const TState&) const = default;
    };
    const auto state = [this] {
        const auto map = [this](FontSet set) {
            return doc.Map(set) ? std::optional(*doc.Map(set)) : std::nullopt;
        };
        return TState{doc.Pixels(FontSet::Main), doc.Pixels(FontSet::Yellow), map(FontSet::Main),
                      map(FontSet::Yellow)};
    };
    struct TStep {
        QString Text;
        std::function<void()> Make;
    };
    const TStep steps[] = {
        {QStringLiteral("Paint"), [this] { Click(2, 4, PanelChanging(2, 4)); }},
        {QStringLiteral("Add Glyph '\u00e9'"), [this] { doc.SetGlyph(FontSet::Main, TGlyph{U'\u00e9', 7, 3, 4, 0}); }},
        {QStringLiteral("Paste"),
         [this] {
             TBitmap32 window = doc.CopyEditWindow();
             window.SetPixel(5, 5, Palette[std::size_t(PanelChanging(5, 5))].Color);
             doc.Paste(window);
         }},
        {QStringLiteral("Edit Glyph '\u00e9'"), [this] { doc.SetGlyph(FontSet::Main, TGlyph{U'\u00e9', 7, 4, 5, 0}); }},
        {QStringLiteral("Import BMP"), [&] { doc.ImportBmp(picture); }},
        {QStringLiteral("Replace Colours"), [this] { EXPECT_EQ(doc.ReplaceUncodedColors(), 1); }},
        {QStringLiteral("Remove Glyph '\u00e9'"), [this] { doc.RemoveGlyph(FontSet::Main, U'\u00e9'); }},
        {QStringLiteral("Detect Glyphs"), [&] { doc.SetMap(FontSet::Yellow, detected, QStringLiteral("Detect Glyphs")); }},
        {QStringLiteral("Edit Glyph 'z'"), [this] { doc.SetGlyph(FontSet::Yellow, TGlyph{U'z', 10, 3, 4, 0}, U'y'); }},
        {QStringLiteral("Load Glyph Map"), [&] { doc.LoadMap(FontSet::Main, mapFile); }},
        {QStringLiteral("Paint"), [this] { Click(6, 1, PanelChanging(6, 1)); }},
    };
    std::vector<TState> states{state()};
    for (const TStep& step : steps) {
        step.Make();
        const TState now = state();
        EXPECT_FALSE(now == states.back()) << "nothing changed: " << step.Text.toStdString();
        states.push_back(now);
        ASSERT_EQ(doc.History()->count(), int(states.size()) - 1) << step.Text.toStdString();
        EXPECT_EQ(doc.History()->undoText(), step.Text);
        EXPECT_TRUE(doc.Modified());
    }
    ASSERT_TRUE(doc.Map(FontSet::Main) && *doc.Map(FontSet::Main) == loaded);
    ASSERT_TRUE(doc.Map(FontSet::Yellow) && doc.Map(FontSet::Yellow)->Contains(U'z'));
    EXPECT_FALSE(doc.Map(FontSet::Yellow)->Contains(U'y'));

    for (int i = int(std::size(steps)) - 1; i >= 0; --i) {
        doc.Undo();
        EXPECT_TRUE(state() == states[std::size_t(i)]) << "undo of " << steps[i].Text.toStdString();
        EXPECT_EQ(doc.History()->redoText(), steps[i].Text);
    }
    EXPECT_FALSE(doc.History()->canUndo());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        doc.Redo();
        EXPECT_TRUE(state() == states[i + 1]) << "redo of " << steps[i].Text.toStdString();
    }
    EXPECT_FALSE(doc.History()->canRedo());
}

// ---- Clipboard ----------------------------------------------------------------

// A picture of distinct colours, none of them a strip pixel's, some with
// alpha below 255 but none transparent (a transparent pixel pastes
// nothing): what goes in must come out exactly.
TBitmap32 Distinct(int width, int height)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, Color32(std::uint8_t(10 + x), std::uint8_t(200 - y), 77, std::uint8_t(1 + (x * 20 + y) % 255)));
    return picture;
}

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

class PasteTest : public DocumentTest, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(PasteTest, ChangesExactlyTheCoveredCellsAsOneStep)
{
    const TPasteCase& c = GetParam();
    doc.SetItalic(c.Italic);
    doc.ScrollTo(c.CurPos);
    ASSERT_EQ(Ed().CurPos(), c.CurPos);
    const TBitmap32 before = Ed().WorkStrip();
    const TBitmap32 picture = Distinct(c.Width, c.Height);

    ASSERT_TRUE(doc.Paste(picture));

    TBitmap32 expected = before;
    for (int y = 0; y < c.Rows; ++y)
        for (int x = 0; x < c.Columns; ++x)
            if (std::find(c.Margins.begin(), c.Margins.end(), std::pair{x, y}) == c.Margins.end())
                expected.SetPixel(c.CurPos + x, y, picture.Pixel(x, y));
    EXPECT_TRUE(Ed().WorkStrip() == expected);
    EXPECT_TRUE(doc.Modified());
    ASSERT_EQ(doc.History()->count(), 1);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Paste"));

    doc.ScrollTo(0);
    doc.Undo();
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_EQ(Ed().CurPos(), c.CurPos);
    doc.Redo();
    EXPECT_TRUE(Ed().WorkStrip() == expected);
}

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

TEST_F(DocumentTest, CopiesHoldTheStripPixelsOfTheViewShown)
{
    doc.ScrollTo(40);
    tool.PickPen(PanelChanging(2, 2));
    tool.PointerMove(2, 2);  // a pen preview there must not be copied
    const TBitmap32 window = doc.CopyEditWindow();
    ASSERT_EQ(window.Width(), 10);
    ASSERT_EQ(window.Height(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(window.Pixel(x, y), Ed().WorkStrip().Pixel(40 + x, y)) << x << "," << y;
    // The whole italic strip: its margin cells (rows 0-1 at columns 0 and 1,
    // rows 2-3 at 0 and 382, rows 4-6 at 382) go out with alpha 0, their
    // colour kept, so that a paste of the copy leaves the cells under them.
    const TBitmap32 strip = doc.CopyStrip();
    ASSERT_EQ(strip.Width(), 383);
    const std::vector<std::pair<int, int>> margins{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {382, 2},
                                                   {0, 3}, {382, 3}, {382, 4}, {382, 5}, {382, 6}};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 383; ++x) {
            const bool margin = std::find(margins.begin(), margins.end(), std::pair{x, y}) != margins.end();
            const TColor32 shown = Ed().WorkStrip().Pixel(x, y);
            ASSERT_EQ(strip.Pixel(x, y), margin ? (shown & 0x00FFFFFFu) : shown) << x << "," << y;
        }

    // Copy in Main, paste in Yellow, save: Yellow's pixels are Main's, byte
    // for byte, in the same view.
    doc.SetItalic(false);
    doc.ScrollTo(40);
    const TBitmap32 copied = doc.CopyEditWindow();
    doc.SelectFontSet(FontSet::Yellow);
    doc.ScrollTo(200);
    ASSERT_TRUE(doc.Paste(copied));
    const QString out = Path("pasted.rom");
    doc.SaveRom(out);
    const std::vector<std::uint8_t> saved = ReadBytes(out.toStdString());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(FontNibble(saved, ReleaseMK(), FontSet::Yellow, 200 + 7 + x, y),
                      FontNibble(saved, ReleaseMK(), FontSet::Main, 40 + 7 + x, y))
                << x << "," << y;
}

TEST_F(DocumentTest, OversizePictureIsRefusedAndChangesNothing)
{
    const TBitmap32 before = Ed().WorkStrip();
    EXPECT_FALSE(doc.Paste(TBitmap32(TDocument::MaxPasteSide + 1, 7)));
    EXPECT_FALSE(doc.Paste(TBitmap32(3, TDocument::MaxPasteSide + 1)));
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_TRUE(doc.Paste(Distinct(TDocument::MaxPasteSide, 7)));
    EXPECT_EQ(doc.History()->count(), 1);
}

// ---- Moves ------------------------------------------------------------------

TEST_F(DocumentTest, OverviewPressPutsTheColumnDrawnThereAtTheWindowsLeft)
{
    struct TCase {
        int From, Column, Expected;
    };
    // Column 83 is where CurPos is drawn.
    const TCase cases[] = {{100, 83, 100}, {100, 0, 17}, {100, 166, 183}, {10, 0, 0}, {370, 166, 373}, {0, 92, 9}};
    for (const TCase& c : cases) {
        doc.ScrollTo(c.From);
        tool.OverviewPress(c.Column);
        tool.OverviewRelease();
        EXPECT_EQ(Ed().CurPos(), c.Expected) << c.From << " " << c.Column;
    }
    // A drag keeps the picture of its press.
    doc.ScrollTo(100);
    tool.OverviewPress(90);
    tool.OverviewMove(100);
    tool.OverviewMove(60);
    EXPECT_EQ(Ed().CurPos(), 100 - 83 + 60);
    // After the release, or with another button, moves change nothing.
    tool.OverviewRelease();
    tool.OverviewMove(10);
    tool.OverviewPress(10, false);
    tool.OverviewMove(0);
    EXPECT_EQ(Ed().CurPos(), 100 - 83 + 60);
}

TEST_F(DocumentTest, ScrollByMovesAndClamps)
{
    doc.ScrollBy(10);
    EXPECT_EQ(Ed().CurPos(), 10);
    doc.ScrollBy(-25);
    EXPECT_EQ(Ed().CurPos(), 0);
    doc.ScrollTo(370);
    doc.ScrollBy(10);
    EXPECT_EQ(Ed().CurPos(), 373);
}

// ---- A refused save shows its pixel ----------------------------------------------

TEST_F(DocumentTest, RefusedSaveMovesTheEditWindowToThePixel)
{
    // Main column 150, row 1 gets a colour without a code through an import.
    TBitmap32 main = opened.FontBitmap(FontSet::Main);
    main.SetPixel(150, 1, Color32(1, 2, 3));
    const QString picture = Path("stray.bmp");
    ExportBMP(main, opened.FontBitmap(FontSet::Yellow), picture);
    const std::vector<TUncodedPixel> uncoded = doc.ImportBmp(picture);
    ASSERT_EQ(uncoded.size(), 1u);
    EXPECT_EQ(uncoded[0].Column, 150);
    EXPECT_EQ(uncoded[0].Row, 1);
    ASSERT_EQ(Ed().CurPos(), 0);

    const QString out = Path("refused.rom");
    try {
        doc.SaveRom(out);
        ADD_FAILURE() << "the save went through";
    } catch (const EUncodedPixel& e) {
        EXPECT_EQ(e.Pixel.Column, 150);
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    // Italic row 1: strip column = font column - 7 + 2 = 145, now in view.
    EXPECT_LE(Ed().CurPos(), 145);
    EXPECT_GT(Ed().CurPos() + 10, 145);

    // In the other set, the view stays.
    doc.SelectFontSet(FontSet::Yellow);
    doc.ScrollTo(3);
    EXPECT_THROW(doc.SaveRom(out), EUncodedPixel);
    EXPECT_EQ(Ed().CurPos(), 3);
}

// The document writes a patch to the file it is given, in the format it is
// given (the window chooses both); the patch turns the ROM it starts from
// into what Save ROM writes.
TEST_F(DocumentTest, PatchesGoToTheFileGivenInTheFormatGiven)
{
    doc.SetItalic(false);
    const int panel = PanelChanging(3, 1);
    Click(3, 1, panel);  // Main column 10
    std::vector<std::uint8_t> expected = rom;
    SetFontNibble(expected, ReleaseMK(), FontSet::Main, 10, 1, Palette[std::size_t(panel)].Code);

    // A clean ROM of the same release with one more byte changed outside
    // the fonts: the patch against it must put that byte back.
    std::vector<std::uint8_t> clean = rom;
    clean[600] ^= 0xFF;
    const QString cleanPath = Path("clean.rom");
    WriteBytes(cleanPath.toStdString(), clean);
    const std::vector<std::uint8_t> base = doc.ReadPatchBase(cleanPath);

    struct TCase {
        const char* Name;
        TPatchFormat Format;
        bool Against;
    };
    const TCase cases[] = {
        {"a", TPatchFormat::Bps, false},      {"b.bps", TPatchFormat::Ips, false},
        {"c.ips", TPatchFormat::Bps, false},  {"d.dat", TPatchFormat::Ips, true},
        {"e.ips", TPatchFormat::Bps, true},
    };
    for (const TCase& c : cases) {
        const QString file = Path(c.Name);
        if (c.Against)
            doc.SavePatchAgainst(base, file, c.Format);
        else
            doc.SavePatch(file, c.Format);
        const std::vector<std::uint8_t> patch = ReadBytes(file.toStdString());
        const std::vector<std::uint8_t>& source = c.Against ? clean : rom;
        const TPatchFacts applied =
            c.Format == TPatchFormat::Bps ? TinyBps(source, patch) : TinyIps(source, patch);
        EXPECT_TRUE(applied.Target == expected) << c.Name;
    }
    // No file but those named: no suffix was added.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("a"), QStringLiteral("b.bps"), QStringLiteral("c.ips"),
                                  QStringLiteral("clean.rom"), QStringLiteral("d.dat"), QStringLiteral("e.ips"),
                                  QStringLiteral("game.rom")}));
    EXPECT_TRUE(doc.Modified()) << "a patch is no save of the ROM";
    EXPECT_EQ(doc.RomPath(), romPath);

    // A clean ROM of the other release is refused.
    const QString otherPath = Path("other.rom");
    WriteBytes(otherPath.toStdString(), MakeRom(ReleaseG(), DefaultRomSize, 12));
    EXPECT_THROW(doc.ReadPatchBase(otherPath), EInputError);
}

// A save under a new name makes that name the document's file, but a patch
// still starts from the ROM as it was opened: the patch a translator ships
// is for the game's ROM, not for the copy saved along the way.
TEST_F(DocumentTest, APatchAfterASaveUnderANewNameStartsFromTheRomAsOpened)
{
    doc.SetItalic(false);
    const int first = PanelChanging(3, 1);
    Click(3, 1, first);  // Main column 10
    const QString saved = Path("saved.rom");
    doc.SaveRom(saved);
    ASSERT_EQ(doc.RomPath(), saved);
    const int second = PanelChanging(4, 2);
    Click(4, 2, second);  // Main column 11, row 2: after the save

    std::vector<std::uint8_t> expected = rom;
    SetFontNibble(expected, ReleaseMK(), FontSet::Main, 10, 1, Palette[std::size_t(first)].Code);
    SetFontNibble(expected, ReleaseMK(), FontSet::Main, 11, 2, Palette[std::size_t(second)].Code);
    const QString patchFile = Path("fr.bps");
    doc.SavePatch(patchFile, TPatchFormat::Bps);
    const TPatchFacts applied = TinyBps(rom, ReadBytes(patchFile.toStdString()));
    EXPECT_TRUE(applied.Target == expected) << "the patch applies to the ROM as opened and gives both pixels";
}

} // namespace
