// The glyph editor in the window: painting with the mouse, the hover
// preview and cursor label, scrolling, the Italic box, the font-set
// selector, and what reaches the saved ROM.
#include "AppFixture.h"

#include "ColorPanel.h"
#include "PaintBox32.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/ViewOracle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <optional>

namespace {

class GlyphEditorTest : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        OpenGoodRom();
        ASSERT_TRUE(Form->Document().Fonts().Loaded());
        ASSERT_EQ(EditPaintBox->size(), QSize(500, 300));
    }

    TColor32 StripPixel(int column, int row) const
    {
        return Form->Document().WorkStrip().Pixel(Form->Document().CurPos() + column, row);
    }

    // The strip as it is now with the given cells of the edit window set.
    struct TCellColor {
        int Column, Row;
        TColor32 Color;
    };
    TBitmap32 StripWith(TBitmap32 strip, const std::vector<TCellColor>& cells) const
    {
        for (const TCellColor& c : cells)
            strip.SetPixel(Form->Document().CurPos() + c.Column, c.Row, c.Color);
        return strip;
    }

    // What the overview and the edit box show is `strip` at the scroll
    // bar's position, with the pen preview in the hover cell: the session's
    // pen, or `preview` when a pen was chosen since the box was last drawn
    // (choosing a pen redraws nothing).
    std::string ShownUnlike(const TBitmap32& strip, std::optional<TColor32> preview = std::nullopt) const
    {
        const TDocument& s = Form->Document();
        return DifferenceFromShownStrip(FontPaintBox->Buffer(), EditPaintBox->Buffer(), strip, CheckBox1->isChecked(),
                                        ScrollBar1->value(), s.StripBackColor(), Form->Tool().HoverX(), Form->Tool().HoverY(),
                                        preview.value_or(Form->Tool().PenColor()), KeyboardShown());
    }
};

// ---- Painting -----------------------------------------------------------------------

TEST_F(GlyphEditorTest, ClickPaintsTheCellOnceIntoItsFontSetAsOneStep)
{
    ScrollTo(40);
    const int panel = PanelNotIn({StripPixel(3, 2)});
    PickPen(panel);
    const TBitmap32 before = Form->Document().WorkStrip();
    TBitmap32 fontExpected = Form->Document().Fonts().FontBitmap(FontSet::Main);
    ASSERT_FALSE(Form->Document().Modified());

    PaintCell(3, 2);

    const TColor32 pen = Palette[std::size_t(panel)].Color;
    EXPECT_EQ(ShownUnlike(StripWith(before, {{3, 2, pen}})), "");
    EXPECT_TRUE(Form->Document().Modified());
    EXPECT_EQ(Form->Document().History()->count(), 1);
    EXPECT_FALSE(Form->Tool().Drawing());
    // Italic row 2 is shifted right by one: font column = strip column + 6.
    fontExpected.SetPixel(40 + 3 + 6, 2, pen);
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == fontExpected) << "painting goes into the set";
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();
}

TEST_F(GlyphEditorTest, DragPaintsThePressedCellEveryReportedCellAndTheLastOnceMoreAtRelease)
{
    // Italic cell (1, 2) holds a font pixel (rows 2-3 lose only column 0).
    const int first = PanelNotIn({StripPixel(1, 2), StripPixel(2, 1), StripPixel(3, 2)});
    PickPen(first);
    const TColor32 pen1 = Palette[std::size_t(first)].Color;
    const TBitmap32 before = Form->Document().WorkStrip();

    MoveOverEditBox(CellCentre(1, 2));
    QTest::mousePress(EditPaintBox, Qt::LeftButton, {}, CellCentre(1, 2));
    EXPECT_TRUE(Form->Tool().Drawing());
    EXPECT_EQ(ShownUnlike(StripWith(before, {{1, 2, pen1}})), "") << "the press paints the cell it lands on";
    QTest::mouseMove(EditPaintBox, CellCentre(2, 1));
    QTest::mouseMove(EditPaintBox, CellCentre(3, 2));
    EXPECT_EQ(ShownUnlike(StripWith(before, {{1, 2, pen1}, {2, 1, pen1}, {3, 2, pen1}})), "");

    // Another pen just before the release shows that the release paints
    // the last cell again.
    const int second = PanelNotIn({StripPixel(3, 2), Palette[std::size_t(first)].Color});
    const TColor32 pen2 = Palette[std::size_t(second)].Color;
    Form->Tool().PickPen(second);
    QTest::mouseRelease(EditPaintBox, Qt::LeftButton, {}, CellCentre(3, 2));

    EXPECT_EQ(ShownUnlike(StripWith(before, {{1, 2, pen1}, {2, 1, pen1}, {3, 2, pen2}})), "");
    EXPECT_FALSE(Form->Tool().Drawing());
    EXPECT_EQ(Form->Document().History()->count(), 1) << "the stroke is one step";
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 4x3"));
}

// Dragging out of the box paints the nearest edge cell; a release out there
// paints nothing more.
struct TDragOut {
    const char* Name;
    QPoint Outside;
    int Column, Row;
    const char* Label;
};
void PrintTo(const TDragOut& c, std::ostream* os) { *os << c.Name; }

class DragOutTest : public GlyphEditorTest, public ::testing::WithParamInterface<TDragOut> {};

TEST_P(DragOutTest, PaintsTheNearestEdgeCell)
{
    const TDragOut& c = GetParam();
    ScrollTo(100);
    const int panel = PanelNotIn({StripPixel(c.Column, c.Row), StripPixel(5, 3)});
    PickPen(panel);
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    const TBitmap32 before = Form->Document().WorkStrip();

    // The press paints the cell it lands on, then the drag the edge cell.
    const QPoint start = CellCentre(5, 3);
    MoveOverEditBox(start);
    QTest::mousePress(EditPaintBox, Qt::LeftButton, {}, start);
    QTest::mouseMove(EditPaintBox, c.Outside);
    EXPECT_EQ(ShownUnlike(StripWith(before, {{5, 3, pen}, {c.Column, c.Row, pen}})), "");
    EXPECT_EQ(CursorLabel(), QString::fromLatin1(c.Label));

    // A new pen shows at once in the preview over the edge cell; the
    // release out there paints nothing with it.
    const int other = PanelNotIn({StripPixel(c.Column, c.Row), Palette[std::size_t(panel)].Color});
    Form->Tool().PickPen(other);
    QTest::mouseRelease(EditPaintBox, Qt::LeftButton, {}, c.Outside);
    EXPECT_EQ(ShownUnlike(StripWith(before, {{5, 3, pen}, {c.Column, c.Row, pen}}), Palette[std::size_t(other)].Color),
              "")
        << "a release outside the box is no click";
    EXPECT_FALSE(Form->Tool().Drawing());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DragOutTest,
    ::testing::Values(TDragOut{"Right", QPoint(620, 150), 9, 3, "Cursor Position: 10x4"},
                      TDragOut{"Top", QPoint(230, -40), 4, 0, "Cursor Position: 5x1"},
                      TDragOut{"Left", QPoint(-30, 100), 0, 2, "Cursor Position: 1x3"},
                      TDragOut{"Bottom", QPoint(120, 380), 2, 6, "Cursor Position: 3x7"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GlyphEditorTest, OtherButtonPaintsOnlyWhenMovedWhileHeld)
{
    const int panel = PanelNotIn({StripPixel(6, 4)});
    PickPen(panel);
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    const TBitmap32 before = Form->Document().WorkStrip();

    // A right press paints the cell it lands on, as any press does; a move
    // with the button held paints on.
    MoveOverEditBox(CellCentre(5, 4));
    QTest::mousePress(EditPaintBox, Qt::RightButton, {}, CellCentre(5, 4));
    EXPECT_TRUE(Form->Tool().Drawing());
    EXPECT_EQ(ShownUnlike(StripWith(before, {{5, 4, pen}})), "");
    QTest::mouseMove(EditPaintBox, CellCentre(6, 4));
    QTest::mouseRelease(EditPaintBox, Qt::RightButton, {}, CellCentre(6, 4));
    EXPECT_EQ(ShownUnlike(StripWith(before, {{5, 4, pen}, {6, 4, pen}})), "");
    EXPECT_EQ(Form->Document().History()->count(), 1);
    EXPECT_FALSE(Form->Tool().Drawing());
}

// ---- Hover preview and cursor label -----------------------------------------------

TEST_F(GlyphEditorTest, LeavingRemovesThePreviewAndKeepsTheLabel)
{
    const int panel = PanelNotIn({StripPixel(3, 2)});
    PickPen(panel);
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    const QPoint centre = CellCentre(3, 2);

    MoveOverEditBox(centre);
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 4x3"));
    EXPECT_EQ(EditPaintBox->Buffer().Pixel(centre.x(), centre.y()), pen);
    ExpectEditBoxMatchesState();

    MoveAwayFromEditBox();
    EXPECT_EQ(Form->Tool().HoverX(), -1);
    EXPECT_EQ(Form->Tool().HoverY(), -1);
    EXPECT_EQ(EditPaintBox->Buffer().Pixel(centre.x(), centre.y()), StripPixel(3, 2));
    ExpectEditBoxMatchesState();
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 4x3"));
    EXPECT_FALSE(Form->Tool().Drawing());
    EXPECT_FALSE(Form->Document().Modified());
}

// The pointer maps to cells by x * 10 div width and y * 7 div height of
// the 500 x 300 box; the label counts from 1.
TEST_F(GlyphEditorTest, PointerToCellBoundaries)
{
    struct Case {
        QPoint Pos;
        const char* Label;
    };
    const Case cases[] = {
        {{0, 1}, "1x1"},      {{49, 42}, "1x1"},    {{50, 43}, "2x2"},   {{275, 150}, "6x4"},
        {{499, 257}, "10x6"}, {{450, 258}, "10x7"}, {{499, 299}, "10x7"}, {{449, 85}, "9x2"},
        {{450, 86}, "10x3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        MoveOverEditBox(c.Pos);
        EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: ") + QString::fromLatin1(c.Label))
            << "at (" << c.Pos.x() << ", " << c.Pos.y() << ")";
    }
}

// ---- Scrolling and the overview ------------------------------------------------------

TEST_F(GlyphEditorTest, TabFromSaveRomReachesTheScrollBar)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Button3->setFocus();
    ASSERT_EQ(Form->focusWidget(), Button3);
    QTest::keyClick(Button3, Qt::Key_Tab);
    EXPECT_EQ(Form->focusWidget(), ScrollBar1) << "the scroll bar takes the keyboard after Save ROM";
}

// Keys on the focused scroll bar move the edit window; a preview under the
// resting pointer stays on its cell of the edit window.
struct TScrollKey {
    const char* Name;
    Qt::Key Key;
    int Expected;  // from position 100
};
void PrintTo(const TScrollKey& c, std::ostream* os) { *os << c.Name; }

class ScrollKeyTest : public GlyphEditorTest, public ::testing::WithParamInterface<TScrollKey> {};

TEST_P(ScrollKeyTest, MovesTheEditWindowAndRedraws)
{
    ScrollTo(100);
    PickPen(0);
    MoveOverEditBox(CellCentre(2, 5));
    ScrollBar1->setFocus();

    QTest::keyClick(ScrollBar1, GetParam().Key);

    EXPECT_EQ(ScrollBar1->value(), GetParam().Expected);
    EXPECT_EQ(Form->Document().CurPos(), GetParam().Expected);
    EXPECT_EQ(Form->Tool().HoverX(), 2);
    EXPECT_EQ(Form->Tool().HoverY(), 5);
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();
}

INSTANTIATE_TEST_SUITE_P(Keys, ScrollKeyTest,
                         ::testing::Values(TScrollKey{"Right", Qt::Key_Right, 101}, TScrollKey{"Left", Qt::Key_Left, 99},
                                           TScrollKey{"PageDown", Qt::Key_PageDown, 110},
                                           TScrollKey{"PageUp", Qt::Key_PageUp, 90}, TScrollKey{"Home", Qt::Key_Home, 0},
                                           TScrollKey{"End", Qt::Key_End, 373}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GlyphEditorTest, OverviewShowsTheCursorWindowAtTheSameScreenColumns)
{
    const TColor32 back = FontSetLayout(FontSet::Main).BackColor;
    for (int position : {0, 150, 373}) {
        SCOPED_TRACE("CurPos " + std::to_string(position));
        ScrollBar1->setValue(position);
        ASSERT_EQ(Form->Document().CurPos(), position);
        ExpectOverviewMatchesState();

        // Screen x 249-278 are tinted, 248 and 279 are not; tinting raises
        // red and lowers blue of the set's light background.
        const TBitmap32& buffer = FontPaintBox->Buffer();
        for (int y = 0; y < 21; ++y) {
            const TColor32 leftEdge = buffer.Pixel(249, y), rightEdge = buffer.Pixel(278, y);
            EXPECT_EQ(leftEdge & 0xFFFFFFu, BlendPixel(CursorColor, StripPixel(0, y / 3)) & 0xFFFFFFu);
            EXPECT_EQ(rightEdge & 0xFFFFFFu, BlendPixel(CursorColor, StripPixel(9, y / 3)) & 0xFFFFFFu);
        }
        if (position == 0) {
            for (int x = 0; x <= 248; ++x)
                EXPECT_EQ(buffer.Pixel(x, 10) & 0xFFFFFFu, back & 0xFFFFFFu) << "x " << x;
        }
        if (position == 373) {
            for (int x = 279; x < 500; ++x)  // past the strip's last column
                EXPECT_EQ(buffer.Pixel(x, 10) & 0xFFFFFFu, back & 0xFFFFFFu) << "x " << x;
        }
    }
}

// ---- Italic box ------------------------------------------------------------------------

TEST_F(GlyphEditorTest, UntickingItalicAtTheLastPositionMovesOneColumnLeft)
{
    ScrollBar1->setFocus();
    QTest::keyClick(ScrollBar1, Qt::Key_End);
    ASSERT_EQ(Form->Document().CurPos(), 373);

    ToggleItalic();
    EXPECT_FALSE(CheckBox1->isChecked());
    EXPECT_FALSE(Form->Document().ItalicMode());
    EXPECT_EQ(ScrollBar1->maximum(), 372);
    EXPECT_EQ(ScrollBar1->value(), 372);
    EXPECT_EQ(Form->Document().CurPos(), 372);
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 382);
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();

    ToggleItalic();
    EXPECT_TRUE(Form->Document().ItalicMode());
    EXPECT_EQ(ScrollBar1->maximum(), 373);
    EXPECT_EQ(Form->Document().CurPos(), 372);
    EXPECT_EQ(ScrollBar1->value(), 372);
}

// ---- Font-set selector -------------------------------------------------------------------

// Switching sets opens the new set at column 0, and Main then holds what
// was painted: the click's pixel after painting, the set as opened without
// painting. Without painting the strip equals its set, so that row cannot
// tell whether the switch applied the strip; it checks that the switch
// changes nothing in Main.
class SetSwitchTest : public GlyphEditorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SetSwitchTest, OpensTheNewSetAtColumnZeroWithMainHoldingWhatWasPainted)
{
    const bool painted = GetParam();
    ScrollTo(30);
    const int panel = PanelNotIn({StripPixel(4, 5)});
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    const TBitmap32 fontBefore = Form->Document().Fonts().FontBitmap(FontSet::Main);
    if (painted) {
        PickPen(panel);
        PaintCell(4, 5);
    }
    ASSERT_EQ(Form->Document().Modified(), painted);

    QTest::keyClick(FontSetCombobox, Qt::Key_Down);

    TBitmap32 expectedFont = fontBefore;
    if (painted)
        expectedFont.SetPixel(30 + 4 + 7, 5, pen);  // italic row 5: font column = strip column + 7
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == expectedFont);
    EXPECT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    EXPECT_EQ(Form->Document().CurPos(), 0);
    EXPECT_EQ(ScrollBar1->value(), 0);
    EXPECT_EQ(ScrollBar1->maximum(), 350);  // Yellow, italic view
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 360);
    EXPECT_EQ(Form->Document().StripBackColor(), FontSetLayout(FontSet::Yellow).BackColor);
    EXPECT_EQ(Form->Document().Modified(), painted);
    // Yellow row 4 is not sheared: strip column 0 is font column 7.
    EXPECT_EQ(Form->Document().WorkStrip().Pixel(0, 4), Form->Document().Fonts().FontBitmap(FontSet::Yellow).Pixel(7, 4));
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();
}

INSTANTIATE_TEST_SUITE_P(PaintedOrNot, SetSwitchTest, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "PaintedPixelReachesMain" : "WithoutPaintingMainStaysAsOpened";
});

// Keyboard input in the selector: only a change of its item switches sets.
struct TSelectorInput {
    const char* Name;
    const char* Typed;  // typed over the text and confirmed with Enter; null: arrow Down
    int ExpectedSet;
};
void PrintTo(const TSelectorInput& c, std::ostream* os) { *os << c.Name; }

class SelectorInputTest : public GlyphEditorTest, public ::testing::WithParamInterface<TSelectorInput> {};

TEST_P(SelectorInputTest, SwitchesOnlyWhenTheItemChanges)
{
    const TSelectorInput& c = GetParam();
    ScrollTo(12);
    PickPen(PanelNotIn({StripPixel(1, 1)}));
    PaintCell(1, 1);
    const TEditorSnapshot before = Snapshot();

    FontSetCombobox->setFocus();
    if (c.Typed) {
        QLineEdit* edit = FontSetCombobox->lineEdit();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // select the shown text
        QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    }

    EXPECT_EQ(int(Form->Document().ActiveFontSet()), c.ExpectedSet);
    EXPECT_EQ(FontSetCombobox->currentIndex(), c.ExpectedSet);
    EXPECT_EQ(FontSetCombobox->currentText(), QString::fromLatin1(FontSetLayout(FontSetOfByte(std::uint8_t(c.ExpectedSet))).Name));
    if (c.ExpectedSet == 0) {
        // Nothing ran: the window is where it was.
        ExpectSameEditor(before, Snapshot());
    } else {
        EXPECT_EQ(Form->Document().CurPos(), 0);
        EXPECT_EQ(Form->Document().WorkStrip().Width(), 360);
        EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == before.MainFont)
            << "the painting is in Main already; a switch changes no pixel";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SelectorInputTest,
                         ::testing::Values(TSelectorInput{"UnknownText", "xyz", 0},
                                           TSelectorInput{"SameItemTyped", "Main", 0},
                                           TSelectorInput{"OtherItemTyped", "Yellow", 1},
                                           TSelectorInput{"ArrowDown", nullptr, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Saving what was painted -----------------------------------------------------------------

TEST_F(GlyphEditorTest, SaveAppliesTheStripEvenWhenItsDialogIsCancelled)
{
    ToggleItalic();
    ScrollTo(50);
    const int panel = PanelNotIn({StripPixel(7, 3)});
    PickPen(panel);
    PaintCell(7, 3);
    const TBitmap32 fontBefore = Form->Document().Fonts().FontBitmap(FontSet::Main);

    SaveRomAs(std::nullopt);

    TBitmap32 expected = fontBefore;
    expected.SetPixel(50 + 7 + 7, 3, Palette[std::size_t(panel)].Color);
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == expected);
    EXPECT_TRUE(Form->Document().Modified()) << "a cancelled save saves nothing";
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    EXPECT_EQ(QDir(TempDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("game.rom")})
        << "nothing was written";
}

// Paints in both sets and both views, saves, and checks every byte of the
// written file against nibbles worked out from the strip-to-font mapping.
TEST_F(GlyphEditorTest, PaintingInBothSetsAndViewsReachesTheSavedRom)
{
    struct Stroke {
        int Panel;       // pen: Panel(Panel + 1)
        int Column, Row; // cell of the edit window
    };
    // Pen codes by panel: 0, 1, 3, 4, 6, 7, 8, 9, C, F.
    auto code = [](int panel) { return Palette[std::size_t(panel)].Code; };
    std::vector<TFontPixel> expected;

    // Main, italic view, edit window at 100: font column = strip column + 5
    // (rows 0-1), + 6 (rows 2-3), + 7 (rows 4-6).
    ScrollTo(100);
    for (const Stroke& s : {Stroke{0, 2, 0}, Stroke{0, 4, 3}, Stroke{6, 7, 5}}) {
        PickPen(s.Panel);
        PaintCell(s.Column, s.Row);
        const int shift = s.Row <= 1 ? 5 : s.Row <= 3 ? 6 : 7;
        expected.push_back({FontSet::Main, 100 + s.Column + shift, s.Row, code(s.Panel)});
    }

    // Main, upright view (the toggle applies the italic painting): + 7.
    ToggleItalic();
    ASSERT_EQ(Form->Document().CurPos(), 100);
    for (const Stroke& s : {Stroke{2, 1, 1}, Stroke{2, 9, 6}}) {
        PickPen(s.Panel);
        PaintCell(s.Column, s.Row);
        expected.push_back({FontSet::Main, 100 + s.Column + 7, s.Row, code(s.Panel)});
    }

    // Yellow, upright view, from column 0 (the switch applies Main).
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    ASSERT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
    ASSERT_EQ(Form->Document().CurPos(), 0);
    for (const Stroke& s : {Stroke{8, 0, 6}, Stroke{8, 9, 0}}) {
        PickPen(s.Panel);
        PaintCell(s.Column, s.Row);
        expected.push_back({FontSet::Yellow, s.Column + 7, s.Row, code(s.Panel)});
    }

    // Yellow, italic view (the toggle applies the upright painting).
    ToggleItalic();
    ASSERT_TRUE(Form->Document().ItalicMode());
    for (const Stroke& s : {Stroke{4, 3, 0}, Stroke{4, 5, 2}}) {
        PickPen(s.Panel);
        PaintCell(s.Column, s.Row);
        const int shift = s.Row <= 1 ? 5 : s.Row <= 3 ? 6 : 7;
        expected.push_back({FontSet::Yellow, s.Column + shift, s.Row, code(s.Panel)});
    }
    // Strip column 1 of row 1 is an italic margin: it holds no font pixel.
    PickPen(1);
    PaintCell(1, 1);

    const QString saved = TempPath(QStringLiteral("painted.rom"));
    SaveRomAs(saved);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();

    const std::vector<std::uint8_t> expectedRom = WithFontPixels(RomBytes, *Release, expected);
    ASSERT_EQ(expected.size(), 9u);
    ASSERT_FALSE(expectedRom == RomBytes);
    const std::vector<std::uint8_t> written = ReadBytes(saved.toStdString());
    ASSERT_EQ(written.size(), RomBytes.size());
    int differing = 0;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i] != expectedRom[i] && differing++ < 5)
            ADD_FAILURE() << "byte " << i << ": written " << int(written[i]) << ", expected " << int(expectedRom[i]);
    EXPECT_EQ(differing, 0);
}

} // namespace
