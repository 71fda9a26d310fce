// Letter-level editing in the window: the column label beside "Cursor
// Position", Go to Column, Map the Glyph at the Pointer, Insert and Delete
// Column from the Font menu, Copy Glyph and Paste at Pointer, Detect of the
// columns not yet mapped, and the kerning table of the Glyph Map window as
// the Text Preview shows it. The rules behind them are the document's and
// the text library's and are tested there; here: the keys and menus reach
// them at the right column, the dialogs ask and refuse, and one undo takes
// a step back.
#include "AppFixture.h"

#include "GlyphMapWindow.h"
#include "PaintBox32.h"
#include "TextPreviewWindow.h"
#include "editor/WorkStrip.h"
#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <map>
#include <optional>
#include <vector>

namespace {

// Whole columns of ink from `First` on, one code a column (all 7 rows).
struct TInk {
    int First;
    std::vector<int> Codes;
};

class LetterWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        QSettings().clear();  // the test run's own settings (tests/app/main.cpp)
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
    }

    // Opens a ROM whose Main and Yellow fonts are their background colour
    // but for the ink given, then gives Main the glyphs (as one loaded map,
    // the history then cleared).
    void OpenWith(const std::vector<TInk>& mainInk, const std::vector<TGlyph>& glyphs = {})
    {
        std::vector<std::uint8_t> rom = RomBytes;
        for (FontSet set : AllFontSets) {
            const TFontSetLayout& layout = FontSetLayout(set);
            const int back = *GetColorHEX(layout.BackColor);
            for (int y = 0; y < FontHeight; ++y)
                for (int x = 0; x < layout.Width; ++x)
                    SetFontNibble(rom, *Release, set, x, y, back);
        }
        for (const TInk& run : mainInk)
            for (int i = 0; i < int(run.Codes.size()); ++i)
                for (int y = 0; y < FontHeight; ++y)
                    SetFontNibble(rom, *Release, FontSet::Main, run.First + i, y, run.Codes[std::size_t(i)]);
        OpenRom(WriteTempFile(QStringLiteral("letters.rom"), rom));
        ASSERT_TRUE(Form->Document().Editing());
        if (!glyphs.empty()) {
            TGlyphMap map(FontSet::Main);
            for (const TGlyph& g : glyphs)
                map.SetGlyph(g);
            Doc().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
            Doc().History()->clear();
        }
        ColumnLabel = Form->findChild<QLabel*>(QStringLiteral("ColumnLabel"));
        ASSERT_NE(ColumnLabel, nullptr);
    }

    TDocument& Doc() { return Form->Document(); }
    QAction* Action(const char* name) const
    {
        auto* action = Form->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Keys go to the edit box, as after a click in it.
    void KeysToEditBox()
    {
        ASSERT_NO_FATAL_FAILURE(ActivateForKeys());
        EditPaintBox->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(EditPaintBox->hasFocus());
    }
    // The pointer over the edit-window cell that shows font column `column`
    // in row `row`, the edit window moved there first when it does not show it.
    void PointAt(int column, int row)
    {
        int x = StripColumnOf(FontSet::Main, Doc().ItalicMode(), column, row) - Doc().CurPos();
        if (x < 0 || x >= EditColumns) {
            ScrollTo(StripColumnOf(FontSet::Main, Doc().ItalicMode(), column, row) - 3);
            x = 3;
        }
        MoveOverEditBox(CellCentre(x, row));
        ASSERT_EQ(Doc().FontColumnOfCell(Form->Tool().HoverX(), Form->Tool().HoverY()), column);
    }
    std::optional<TGlyphMap> MainMap() const
    {
        const TGlyphMap* map = Form->Document().Map(FontSet::Main);
        return map ? std::optional(*map) : std::nullopt;
    }
    static TBitmap32 ClipboardPixels()
    {
        return FromQImage(QGuiApplication::clipboard()->image());
    }

    QLabel* ColumnLabel = nullptr;
};

// ---- The column label ----------------------------------------------------------------

TEST_F(LetterWindowTest, TheLabelNamesTheFontColumnAndGlyphUnderThePointerInBothViews)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{213, {1, 3, 4, 1, 6}}}, {{U'\u00E9', 213, 5, 6, 0}}));
    // Beside "Cursor Position", on its line, between it and the credit line.
    QLabel* credit = Form->findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(ColumnLabel->parentWidget(), Panel11);
    EXPECT_EQ(ColumnLabel->y(), Label1->y());
    EXPECT_GT(ColumnLabel->x(), Label1->geometry().right());
    EXPECT_LT(ColumnLabel->geometry().right(), credit->x());
    EXPECT_EQ(Label1->geometry(), QRect(0, 412, Label1->width(), Label1->height()));
    EXPECT_EQ(credit->geometry().right(), 499);

    struct TCase {
        bool Italic;
        int CurPos, Column, Row;
        const char* Label;
    };
    // Upright: cell x shows font column CurPos + 7 + x in every row. Italic:
    // rows 0-1 are moved right by two cells, rows 2-3 by one; at CurPos 0
    // the first two cells of rows 0-1 and the first of rows 2-3 are margins.
    const TCase cases[] = {
        {false, 200, 0, 3, "Column 207"},
        {false, 200, 6, 3, "Column 213 '\u00E9'"},
        {false, 200, 9, 0, "Column 216 '\u00E9'"},
        {true, 200, 8, 0, "Column 213 '\u00E9'"},
        {true, 200, 8, 6, "Column 215 '\u00E9'"},
        {true, 200, 0, 0, "Column 205"},
        {true, 0, 1, 0, ""},
        {true, 0, 0, 3, ""},
        {true, 0, 2, 0, "Column 7"},
    };
    ScrollBar1->setFocus();   // the keyboard elsewhere: the label follows the pointer alone
    for (const TCase& c : cases) {
        if (Doc().ItalicMode() != c.Italic)
            ToggleItalic();
        ScrollTo(c.CurPos);
        MoveOverEditBox(CellCentre(c.Column, c.Row));
        EXPECT_EQ(ColumnLabel->text(), QString::fromUtf8(c.Label))
            << "italic " << c.Italic << ", cell " << c.Column << "x" << c.Row;
    }
    MoveOverEditBox(CellCentre(5, 3));
    ASSERT_FALSE(ColumnLabel->text().isEmpty());
    MoveAwayFromEditBox();
    EXPECT_EQ(ColumnLabel->text(), QString());
}

TEST_F(LetterWindowTest, WithTheKeyboardInTheEditBoxTheLabelFollowsItsCursor)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{20, {1, 1}}}, {{U'b', 20, 2, 3, 0}}));
    if (Doc().ItalicMode())
        ToggleItalic();
    ScrollTo(10);   // cell x shows font column 17 + x
    ASSERT_NO_FATAL_FAILURE(KeysToEditBox());
    Form->Tool().PlaceCursor(1, 4);
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 18"));
    Type(Qt::Key_Right);
    Type(Qt::Key_Right);
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 20 'b'"));
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 4x5"));

    // The pointer moved last: its cell; the keys again: the cursor's.
    MoveOverEditBox(CellCentre(7, 0));
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 24"));
    Type(Qt::Key_Left);
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 19"));
    // Scrolling keeps the cell; the column under it changes.
    Doc().ScrollTo(12);
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 21 'b'"));
}

// ---- Go to Column ----------------------------------------------------------------------

TEST_F(LetterWindowTest, GoToColumnTakesANumberOrACharacterAndSaysWhatItCannotReach)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{213, {1, 1}}}, {{U'\u00E9', 213, 2, 3, 0}, {U'7', 100, 1, 2, 0}}));
    ASSERT_TRUE(Doc().ItalicMode());

    // Refused texts are said in the dialog, which stays open for the next.
    Dialogs->GoToAnswers = {QStringLiteral("999"), QStringLiteral("x"), QStringLiteral("e\u0301")};
    Action("GoToColumn1")->trigger();
    EXPECT_EQ(Dialogs->DialogRefusals, (QStringList{QStringLiteral("Column 999 is outside Main (0 to 391)."),
                                                    QStringLiteral("'x' is not in the glyph map of Main.")}));
    // 'é' is font column 213: in the italic view its top row's strip column,
    // 213 - 7 + 2, is the edit window's left edge.
    EXPECT_EQ(Doc().CurPos(), 208);
    EXPECT_EQ(ScrollBar1->value(), 208);
    EXPECT_EQ(Doc().FontColumnOfCell(0, 0), 213);

    ToggleItalic();
    Dialogs->GoToAnswers = {QStringLiteral(" 120 ")};
    Action("GoToColumn1")->trigger();
    EXPECT_EQ(Doc().CurPos(), 113);
    Dialogs->GoToAnswers = {QStringLiteral("'7'")};   // the glyph of the digit 7
    Action("GoToColumn1")->trigger();
    EXPECT_EQ(Doc().CurPos(), 93);
    Dialogs->GoToAnswers = {QStringLiteral("391")};   // clamped to the last position
    Action("GoToColumn1")->trigger();
    EXPECT_EQ(Doc().CurPos(), Doc().CurPosMax());

    // Ctrl+G; a cancel after a refusal moves nothing.
    ASSERT_NO_FATAL_FAILURE(KeysToEditBox());
    Dialogs->DialogRefusals.clear();
    Dialogs->GoToAnswers = {QString(), std::nullopt};
    Type(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->DialogRefusals, QStringList{QStringLiteral("Type a font column or a character.")});
    EXPECT_TRUE(Dialogs->GoToAnswers.empty());
    EXPECT_EQ(Doc().CurPos(), Doc().CurPosMax());
    EXPECT_EQ(Action("GoToColumn1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
}

// ---- Map the Glyph at the Pointer ----------------------------------------------------

TEST_F(LetterWindowTest, CtrlMMapsTheRunUnderThePointerOnANewMap)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{213, {1, 3, 4, 1, 6}}}));
    ASSERT_EQ(MainMap(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(KeysToEditBox());
    ASSERT_NO_FATAL_FAILURE(PointAt(215, 2));

    Dialogs->MapGlyphAnswers = {QStringLiteral("\u00E9")};
    Type(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->MapGlyphColumns, QStringList{QStringLiteral("Columns 213-217 (5 wide)")});
    EXPECT_TRUE(Dialogs->DialogNotices.isEmpty()) << "a new map replaces nothing";
    ASSERT_NE(MainMap(), std::nullopt);
    EXPECT_EQ(*MainMap()->Find(U'\u00E9'), (TGlyph{U'\u00E9', 213, 5, 6, 0}));
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 215 '\u00E9'"));
    EXPECT_EQ(Action("UndoKeys")->text(), QStringLiteral("&Undo Map Glyph '\u00E9'"));

    Action("UndoKeys")->trigger();
    EXPECT_EQ(MainMap(), std::nullopt);
    EXPECT_EQ(ColumnLabel->text(), QStringLiteral("Column 215"));
}

TEST_F(LetterWindowTest, MapGlyphOverMappedGlyphsSaysWhatOkReplaces)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{50, {1, 1, 1, 1}}}, {{U'a', 50, 2, 4, 0}, {U'e', 300, 1, 3, 0}}));
    ASSERT_NO_FATAL_FAILURE(PointAt(53, 6));

    Dialogs->MapGlyphAnswers = {QString(), QStringLiteral("ef"), QStringLiteral("e")};
    Action("MapGlyph1")->trigger();
    EXPECT_EQ(Dialogs->DialogRefusals, (QStringList{QStringLiteral("Type the glyph's character."),
                                                    QStringLiteral("Type one character (or U+ and its code), not \"ef\".")}));
    EXPECT_EQ(Dialogs->DialogNotices,
              QStringList{QStringLiteral("Replaces 'a' (columns 50-51) and 'e' (column 300).")});
    // The usual gap of the map (advance - width) is 2.
    TGlyphMap expected(FontSet::Main);
    expected.SetGlyph({U'e', 50, 4, 6, 0});
    EXPECT_EQ(MainMap(), expected);
    EXPECT_EQ(Doc().History()->count(), 1);
}

TEST_F(LetterWindowTest, MapGlyphOnAnEmptyColumnSaysSoAndAsksNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{50, {1}}}));
    ASSERT_NO_FATAL_FAILURE(PointAt(213, 4));
    Action("MapGlyph1")->trigger();
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Column 213 is empty.")});
    EXPECT_TRUE(Dialogs->MapGlyphColumns.isEmpty());
    EXPECT_EQ(MainMap(), std::nullopt);
    EXPECT_EQ(Doc().History()->count(), 0);

    // Without a pointed cell there is no column to take.
    ScrollBar1->setFocus();
    MoveAwayFromEditBox();
    Action("MapGlyph1")->trigger();
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages.front().startsWith(QStringLiteral("Point at a font column"))) << Dialogs->Messages.front().toStdString();
}

// ---- Insert Column and Delete Column -------------------------------------------------

TEST_F(LetterWindowTest, InsertAndDeleteFromTheMenuAreOneStepOfPixelsAndMap)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{100, {1, 3, 4}}, {104, {6}}}, {{U'a', 100, 3, 4, 0}, {U'b', 104, 1, 2, 0}}));
    const TBitmap32 before = Doc().Pixels(FontSet::Main);
    const std::optional<TGlyphMap> mapBefore = MainMap();

    // Inside 'a', from the menu while the pointer rests over column 101.
    ASSERT_NO_FATAL_FAILURE(PointAt(101, 5));
    Action("InsertColumn1")->trigger();
    const TBitmap32& pixels = Doc().Pixels(FontSet::Main);
    const TColor32 back = FontSetLayout(FontSet::Main).BackColor;
    for (int y = 0; y < FontHeight; ++y) {
        EXPECT_EQ(pixels.Pixel(100, y), GetColor(1));
        EXPECT_EQ(pixels.Pixel(101, y) & 0xFFFFFFu, back & 0xFFFFFFu);
        EXPECT_EQ(pixels.Pixel(102, y), GetColor(3));
        EXPECT_EQ(pixels.Pixel(105, y), GetColor(6));
    }
    EXPECT_EQ(*MainMap()->Find(U'a'), (TGlyph{U'a', 100, 4, 5, 0}));
    EXPECT_EQ(*MainMap()->Find(U'b'), (TGlyph{U'b', 105, 1, 2, 0}));
    EXPECT_EQ(Action("UndoKeys")->text(), QStringLiteral("&Undo Insert Column"));
    EXPECT_TRUE(Dialogs->Messages.isEmpty());

    Action("UndoKeys")->trigger();
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == before);
    EXPECT_EQ(MainMap(), mapBefore);
    EXPECT_FALSE(Doc().History()->canUndo());

    // Delete at 'b', the keys with the pointer there: the map loses it, and
    // the message says so.
    ASSERT_NO_FATAL_FAILURE(KeysToEditBox());
    ASSERT_NO_FATAL_FAILURE(PointAt(104, 2));
    Type(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(MainMap()->Contains(U'b'));
    EXPECT_EQ(Dialogs->Messages,
              QStringList{QStringLiteral("Deleted column 104. Removed from the map, no column left: 'b'.")});
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == before);
    EXPECT_EQ(MainMap(), mapBefore);
}

TEST_F(LetterWindowTest, WithoutAPointerInsertTakesTheEditWindowsFirstColumnAndARefusalIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{100, {1, 3}}, {388, {5}}}));
    ScrollTo(93);   // italic: cell (0, 6) shows font column 100
    ScrollBar1->setFocus();
    MoveAwayFromEditBox();
    const TBitmap32 before = Doc().Pixels(FontSet::Main);

    Action("InsertColumn1")->trigger();
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Column 388 is not empty: inserting a column at 100 would "
                                                          "push it past the last editable column of Main.")});
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == before);

    Action("DeleteColumn1")->trigger();   // 100 goes; 101 comes to 100
    EXPECT_EQ(Doc().Pixels(FontSet::Main).Pixel(100, 3), GetColor(3));
    Action("InsertColumn1")->trigger();   // the last column is empty now
    EXPECT_EQ(Doc().Pixels(FontSet::Main).Pixel(101, 3), GetColor(3));
    EXPECT_EQ(Doc().History()->count(), 2);
}

// ---- Copy Glyph and Paste at Pointer -------------------------------------------------

TEST_F(LetterWindowTest, ACopiedGlyphPastesAtThePointerInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{60, {1, 3, 4}}, {70, {6, 6}}}, {{U'x', 70, 2, 3, 0}}));
    ASSERT_NO_FATAL_FAILURE(KeysToEditBox());

    // The ink run at 61 (no glyph mapped there): 3 x 7, exact colours.
    ASSERT_NO_FATAL_FAILURE(PointAt(61, 1));
    Type(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    TBitmap32 glyph = ClipboardPixels();
    ASSERT_EQ(glyph.Width(), 3);
    ASSERT_EQ(glyph.Height(), 7);
    for (int y = 0; y < FontHeight; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(glyph.Pixel(x, y) == Doc().Pixels(FontSet::Main).Pixel(60 + x, y)) << x << "," << y;

    // Pasted with its top-left at column 200, pointed at in row 5 of the
    // italic view: upright font columns, all 7 rows.
    ASSERT_NO_FATAL_FAILURE(PointAt(200, 5));
    Type(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    for (int y = 0; y < FontHeight; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Doc().Pixels(FontSet::Main).Pixel(200 + x, y), Doc().Pixels(FontSet::Main).Pixel(60 + x, y));
    EXPECT_EQ(Action("UndoKeys")->text(), QStringLiteral("&Undo Paste"));
    EXPECT_EQ(Doc().History()->count(), 1);

    // A mapped glyph is copied as its columns.
    ASSERT_NO_FATAL_FAILURE(PointAt(71, 6));
    Action("CopyGlyph1")->trigger();
    EXPECT_EQ(ClipboardPixels().Width(), 2);
    // Nothing to copy at an empty column.
    ASSERT_NO_FATAL_FAILURE(PointAt(150, 6));
    Action("CopyGlyph1")->trigger();
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Column 150 is empty.")});
    EXPECT_EQ(ClipboardPixels().Width(), 2);
}

// ---- Detect of unmapped columns --------------------------------------------------------

TEST_F(LetterWindowTest, DetectOnlyUnmappedAppendsAndTheCharactersAreRememberedForEachSet)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{7, {1, 1}}, {10, {3}}, {14, {4, 4}}}, {{U'A', 7, 2, 3, 0}}));
    Action("GlyphMap1")->trigger();
    auto* window = Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    ASSERT_NE(window, nullptr);
    auto* detect = window->findChild<QPushButton*>(QStringLiteral("DetectButton"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("GlyphMapStatus"));

    TDetectRequest request{QStringLiteral("ABC"), {}, true};
    Dialogs->DetectAnswers.push_back(request);
    QTest::mouseClick(detect, Qt::LeftButton);
    ASSERT_EQ(Dialogs->DetectInitials.size(), 1u);
    EXPECT_EQ(Dialogs->DetectInitials[0].Characters, QString()) << "nothing typed before";
    EXPECT_TRUE(Dialogs->DetectInitials[0].OnlyUnmapped) << "the set has a map";
    TGlyphMap expected(FontSet::Main);
    expected.SetGlyph({U'A', 7, 2, 3, 0});
    expected.SetGlyph({U'B', 10, 1, 2, 0});
    expected.SetGlyph({U'C', 14, 2, 3, 0});
    EXPECT_EQ(MainMap(), expected) << "A kept; the unmapped runs appended, no space added";
    EXPECT_EQ(status->text(), QStringLiteral("2 glyphs added. In the map already, left out: A."));
    EXPECT_EQ(Action("UndoKeys")->text(), QStringLiteral("&Undo Detect Glyphs"));

    // The next dialog, in this window or the next, starts with them; Yellow
    // has its own.
    Dialogs->DetectAnswers.push_back(std::nullopt);
    QTest::mouseClick(detect, Qt::LeftButton);
    EXPECT_EQ(Dialogs->DetectInitials.back().Characters, QStringLiteral("ABC"));
    FontSetCombobox->setCurrentIndex(1);
    Dialogs->DetectAnswers.push_back(std::nullopt);
    QTest::mouseClick(detect, Qt::LeftButton);
    EXPECT_EQ(Dialogs->DetectInitials.back().Characters, QString());
    EXPECT_FALSE(Dialogs->DetectInitials.back().OnlyUnmapped) << "Yellow has no map";

    Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Discard);
    Form->close();
    CreateWindow();
    OpenGoodRom();
    Action("GlyphMap1")->trigger();
    window = Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    ASSERT_NE(window, nullptr);
    Dialogs->DetectAnswers.push_back(std::nullopt);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("DetectButton")), Qt::LeftButton);
    EXPECT_EQ(Dialogs->DetectInitials.back().Characters, QStringLiteral("ABC"));
}

// ---- Kerning ---------------------------------------------------------------------------

TEST_F(LetterWindowTest, AKerningPairEditedInTheTableMovesThePreviewsPen)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith({{7, {1, 1, 1}}, {11, {3, 3}}}, {{U'A', 7, 3, 4, 0}, {U'V', 11, 2, 3, 0}}));
    Action("TextPreview1")->trigger();
    auto* preview = Form->findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
    ASSERT_NE(preview, nullptr);
    preview->findChild<QCheckBox*>(QStringLiteral("PreviewItalic"))->setChecked(false);
    preview->findChild<QPlainTextEdit*>(QStringLiteral("PreviewText"))->setPlainText(QStringLiteral("AV\nVA"));
    // A 3 wide, advance 4; V 2 wide, advance 3: each line's ink ends at 6.
    ASSERT_EQ(preview->Picture()->LineWidths(), (std::vector<int>{6, 6}));

    Action("GlyphMap1")->trigger();
    auto* window = Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    ASSERT_NE(window, nullptr);
    auto* kerning = window->findChild<QTableWidget*>(QStringLiteral("KerningTable"));
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ(kerning->rowCount(), 0);
    EXPECT_EQ(kerning->horizontalHeaderItem(0)->text(), QStringLiteral("First"));
    EXPECT_EQ(kerning->horizontalHeaderItem(2)->text(), QStringLiteral("Amount"));

    // Add Pair makes a pair of the map's characters, then its cells are
    // edited: each edit one step.
    auto* add = window->findChild<QPushButton*>(QStringLiteral("AddKerningButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add &Pair"));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(kerning->rowCount(), 1);
    EXPECT_EQ(kerning->item(0, TGlyphMapWindow::FirstColumn)->text(), QStringLiteral("A"));
    kerning->item(0, TGlyphMapWindow::SecondColumn)->setText(QStringLiteral("V"));
    kerning->item(0, TGlyphMapWindow::AmountColumn)->setText(QStringLiteral("-2"));
    EXPECT_EQ(MainMap()->Kernings(), (std::map<TGlyphMap::TPair, int>{{{U'A', U'V'}, -2}}));
    EXPECT_EQ(preview->Picture()->LineWidths(), (std::vector<int>{4, 6})) << "only A then V moves closer";
    EXPECT_EQ(Doc().History()->count(), 3);
    EXPECT_EQ(Doc().History()->undoText(), QStringLiteral("Edit Kerning"));

    // A refused amount leaves the pair and says why.
    kerning->item(0, TGlyphMapWindow::AmountColumn)->setText(QStringLiteral("5000"));
    EXPECT_EQ(kerning->item(0, TGlyphMapWindow::AmountColumn)->text(), QStringLiteral("-2"));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("GlyphMapStatus"))->text().contains(QStringLiteral("5000")));

    Action("UndoKeys")->trigger();
    EXPECT_EQ(preview->Picture()->LineWidths(), (std::vector<int>{5, 6})) << "back to A V at -1";
    kerning->setCurrentCell(0, 0);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("RemoveKerningButton")), Qt::LeftButton);
    EXPECT_EQ(kerning->rowCount(), 0);
    EXPECT_EQ(preview->Picture()->LineWidths(), (std::vector<int>{6, 6}));
}

} // namespace
