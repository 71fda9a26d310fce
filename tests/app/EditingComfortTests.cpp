// Undo and redo of painting strokes, and the digit keys of the palette, in
// the real main window. Strokes are painted with the mouse on the edit box;
// the shortcuts and digits are typed as key presses, so they go through the
// window's shortcut map and the focus widget as a user's keys would.
#include "AppFixture.h"

#include "PaintBox32.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/ViewOracle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QScrollBar>
#include <QCheckBox>
#include <QUndoStack>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor32 Rgb(TColor32 c) { return c & 0x00FFFFFFu; }

using TCellPos = std::pair<int, int>;  // column, row of the edit window

// The digit keys and the palette panel each picks.
struct TDigitKey {
    Qt::Key Key;
    int Panel;  // index into Palette
    char Digit;
};
const TDigitKey DigitKeys[] = {
    {Qt::Key_1, 0, '1'}, {Qt::Key_2, 1, '2'}, {Qt::Key_3, 2, '3'}, {Qt::Key_4, 3, '4'}, {Qt::Key_5, 4, '5'},
    {Qt::Key_6, 5, '6'}, {Qt::Key_7, 6, '7'}, {Qt::Key_8, 7, '8'}, {Qt::Key_9, 8, '9'}, {Qt::Key_0, 9, '0'},
};

class EditingComfort : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(ActivateForKeys());
        OpenGoodRom();
        ASSERT_TRUE(Panel11->isEnabled());
        ASSERT_EQ(Form->Document().CurPos(), 0);
        ASSERT_EQ(Form->Document().History()->count(), 0);
    }

    void Undo() { Type(Qt::Key_Z, Qt::ControlModifier); }
    void RedoShiftZ() { Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    void RedoY() { Type(Qt::Key_Y, Qt::ControlModifier); }

    // One stroke: press on the first cell, hold the button over the others,
    // release on the last.
    void Drag(const std::vector<TCellPos>& cells)
    {
        const QPoint first = CellCentre(cells.front().first, cells.front().second);
        MoveOverEditBox(first);
        QTest::mousePress(EditPaintBox, Qt::LeftButton, {}, first);
        QPoint pos = first;
        for (std::size_t i = 1; i < cells.size(); ++i) {
            pos = CellCentre(cells[i].first, cells[i].second);
            QTest::mouseMove(EditPaintBox, pos);
        }
        QTest::mouseRelease(EditPaintBox, Qt::LeftButton, {}, pos);
    }

    // The pointer off the edit box, so that no cell shows the pen preview.
    void LeaveEditBox()
    {
        MoveAwayFromEditBox();
        ASSERT_FALSE(Form->Tool().HasHoverCell());
    }

    TColor32 StripAt(int column, int row) const
    {
        return Form->Document().WorkStrip().Pixel(Form->Document().CurPos() + column, row);
    }

    // What the edit box shows at the centre of a cell.
    TColor32 ShownAt(int column, int row) const
    {
        const QPoint p = CellCentre(column, row);
        return Rgb(EditPaintBox->Buffer().Pixel(p.x(), p.y()));
    }

    // What the overview and the edit box show is `strip` at the scroll
    // bar's position, with the pen preview in the hover cell.
    std::string ShownUnlike(const TBitmap32& strip) const
    {
        const TDocument& s = Form->Document();
        return DifferenceFromShownStrip(FontPaintBox->Buffer(), EditPaintBox->Buffer(), strip, CheckBox1->isChecked(),
                                        ScrollBar1->value(), s.StripBackColor(), Form->Tool().HoverX(), Form->Tool().HoverY(), Form->Tool().PenColor(),
                                        KeyboardShown());
    }

    void ExpectViewsMatchState()
    {
        ExpectOverviewMatchesState();
        ExpectEditBoxMatchesState();
    }
};

TEST_F(EditingComfort, UndoTakesBackAClickAndRedoPutsItBack)
{
    const TBitmap32 before = Form->Document().WorkStrip();
    const TColor32 old = StripAt(3, 4);
    const int pen = PanelNotIn({old});
    PickPen(pen);
    PaintCell(3, 4);
    // The same colour again on the same cell changes no pixel: no step.
    PaintCell(3, 4);
    const TBitmap32 painted = Form->Document().WorkStrip();
    ASSERT_EQ(Rgb(StripAt(3, 4)), Rgb(Palette[std::size_t(pen)].Color));
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

    Undo();
    EXPECT_EQ(ShownUnlike(before), "");
    EXPECT_EQ(ShownAt(3, 4), Rgb(old));
    ExpectViewsMatchState();

    RedoShiftZ();
    EXPECT_EQ(ShownUnlike(painted), "");
    EXPECT_EQ(ShownAt(3, 4), Rgb(Palette[std::size_t(pen)].Color));
    ExpectViewsMatchState();
}

TEST_F(EditingComfort, DragIsOneStepAndUndoStopsAtTheStart)
{
    const TBitmap32 start = Form->Document().WorkStrip();
    PickPen(PanelNotIn({StripAt(7, 0)}));
    PaintCell(7, 0);
    const TBitmap32 afterClick = Form->Document().WorkStrip();

    // The press on (1, 2) paints nothing; the cells moved over and the one
    // released on do.
    const std::vector<TCellPos> cells{{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 4}};
    std::vector<TColor32> old;
    for (std::size_t i = 1; i < cells.size(); ++i)
        old.push_back(StripAt(cells[i].first, cells[i].second));
    const int pen = PanelNotIn(old);
    PickPen(pen);
    Drag(cells);
    const TBitmap32 afterDrag = Form->Document().WorkStrip();
    for (std::size_t i = 1; i < cells.size(); ++i)
        ASSERT_EQ(Rgb(StripAt(cells[i].first, cells[i].second)), Rgb(Palette[std::size_t(pen)].Color));
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

    Undo();  // the whole drag, not just its last cell
    EXPECT_EQ(ShownUnlike(afterClick), "");
    for (std::size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(ShownAt(cells[i].first, cells[i].second), Rgb(old[i - 1]));
    ExpectViewsMatchState();

    Undo();
    EXPECT_EQ(ShownUnlike(start), "");

    // Past the start: nothing left to take back.
    const TEditorSnapshot atStart = Snapshot();
    Undo();
    Undo();
    ExpectSameEditor(atStart, Snapshot());
    ExpectViewsMatchState();

    RedoY();
    EXPECT_EQ(ShownUnlike(afterClick), "");
    RedoShiftZ();
    EXPECT_EQ(ShownUnlike(afterDrag), "");
    for (std::size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(ShownAt(cells[i].first, cells[i].second), Rgb(Palette[std::size_t(pen)].Color));
    ExpectViewsMatchState();

    const TEditorSnapshot atEnd = Snapshot();
    RedoY();
    ExpectSameEditor(atEnd, Snapshot());
}

TEST_F(EditingComfort, NewStrokeAfterUndoLeavesNothingToRedo)
{
    PickPen(PanelNotIn({StripAt(2, 1), StripAt(6, 5)}));
    PaintCell(2, 1);
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());
    Undo();
    PaintCell(6, 5);
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

    const TEditorSnapshot before = Snapshot();
    RedoShiftZ();
    RedoY();
    ExpectSameEditor(before, Snapshot());
}

// One history for the document: undo and redo bring back the set, the view
// and the position of each step, and the selector, the Italic box and the
// scroll bar follow; the title's mark follows the clean state.
TEST_F(EditingComfort, UndoAcrossSetsAndViewsBringsTheControlsBack)
{
    QWindow* window = Form->windowHandle();
    ASSERT_NE(window, nullptr);
    // The title names the document's file, with the mark while unsaved.
    const QString plain = QStringLiteral("game.rom - Quillmarch Font Editor");
    const QString marked = QStringLiteral("game.rom* - Quillmarch Font Editor");
    EXPECT_EQ(window->title(), plain);

    // Main, italic, column 20.
    ScrollTo(20);
    const TBitmap32 mainBefore = Form->Document().WorkStrip();
    PickPen(PanelNotIn({StripAt(2, 2)}));
    PaintCell(2, 2);
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());
    EXPECT_EQ(window->title(), marked);
    const TBitmap32 mainAfter = Form->Document().WorkStrip();

    // Yellow, upright, column 7.
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    ASSERT_EQ(FontSetCombobox->currentIndex(), 1);
    ToggleItalic();
    ScrollTo(7);
    PickPen(PanelNotIn({StripAt(5, 6)}));
    PaintCell(5, 6);
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());
    // Back to Main, italic: the history is still there.
    QTest::keyClick(FontSetCombobox, Qt::Key_Up);
    ToggleItalic();
    ASSERT_EQ(FontSetCombobox->currentIndex(), 0);
    ASSERT_EQ(Form->Document().History()->count(), 2);

    Undo();  // the Yellow stroke: Yellow, upright, column 7 come back
    EXPECT_EQ(FontSetCombobox->currentIndex(), 1);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    EXPECT_FALSE(CheckBox1->isChecked());
    EXPECT_EQ(ScrollBar1->value(), 7);
    EXPECT_EQ(ScrollBar1->maximum(), 349);
    ExpectViewsMatchState();
    EXPECT_EQ(window->title(), marked);

    Undo();  // the Main stroke: Main, italic, column 20, pixels as before
    EXPECT_EQ(FontSetCombobox->currentIndex(), 0);
    EXPECT_TRUE(CheckBox1->isChecked());
    EXPECT_EQ(ScrollBar1->value(), 20);
    EXPECT_EQ(ScrollBar1->maximum(), 373);
    EXPECT_EQ(ShownUnlike(mainBefore), "");
    ExpectViewsMatchState();
    EXPECT_EQ(window->title(), plain) << "back at the opened state";

    RedoY();
    EXPECT_EQ(ShownUnlike(mainAfter), "");
    EXPECT_EQ(window->title(), marked);
    ExpectViewsMatchState();
}

TEST_F(EditingComfort, SavedRomAfterUndoHoldsThePixelsFromBeforeTheStroke)
{
    const QString untouched = TempPath(QStringLiteral("untouched.rom"));
    const QString painted = TempPath(QStringLiteral("painted.rom"));
    const QString undone = TempPath(QStringLiteral("undone.rom"));

    SaveRomAs(untouched);
    PickPen(PanelNotIn({StripAt(4, 2), StripAt(5, 2), StripAt(6, 2)}));
    Drag({{3, 2}, {4, 2}, {5, 2}, {6, 2}});
    SaveRomAs(painted);
    Undo();
    SaveRomAs(undone);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QStringLiteral("; ")).toStdString();

    const std::vector<std::uint8_t> untouchedBytes = ReadBytes(untouched.toStdString());
    EXPECT_NE(ReadBytes(painted.toStdString()), untouchedBytes);
    EXPECT_EQ(ReadBytes(undone.toStdString()), untouchedBytes);
}

TEST_F(EditingComfort, DigitKeysPickTheTenPaletteColorsAfterAClickOnTheEditBox)
{
    // The focus starts in the selector's text field: the click must take it.
    FontSetCombobox->lineEdit()->setFocus(Qt::OtherFocusReason);
    for (const auto& [key, panel, digit] : DigitKeys) {
        SCOPED_TRACE(std::string("key ") + digit);
        PickPen((panel + 5) % 10);
        ASSERT_NE(Form->Tool().PenColor(), Palette[std::size_t(panel)].Color);
        PaintCell(panel, 1);
        ASSERT_EQ(QApplication::focusWidget(), EditPaintBox);
        Type(key);
        EXPECT_EQ(Form->Tool().PenColor(), Palette[std::size_t(panel)].Color);
    }
}

TEST_F(EditingComfort, DigitKeysTypeIntoTheFontSetFieldWhileItHasFocus)
{
    QLineEdit* field = FontSetCombobox->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    for (const auto& [key, panel, digit] : DigitKeys) {
        SCOPED_TRACE(std::string("key ") + digit);
        // A pen the key would replace, were it to reach the palette.
        PickPen((panel + 5) % 10);
        const TColor32 pen = Form->Tool().PenColor();
        ASSERT_TRUE(field->hasFocus());
        Type(key);
        EXPECT_EQ(Form->Tool().PenColor(), pen);
        EXPECT_TRUE(field->text().contains(QLatin1Char(digit))) << field->text().toStdString();
    }
}

} // namespace
