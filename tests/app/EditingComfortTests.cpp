// Undo and redo of painting strokes, and the digit keys of the palette, in
// the real main window. Strokes are painted with the mouse on the edit box;
// the shortcuts and digits are typed as key presses, so they go through the
// window's shortcut map and the focus widget as a user's keys would.
#include "AppFixture.h"

#include "PaintBox32.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TColor32 Rgb(TColor32 c) { return c & 0x00FFFFFFu; }

using TCellPos = std::pair<int, int>;  // column, row of the edit window

// Strip pixels that differ between two strips of the same size.
std::vector<TCellPos> ChangedPixels(const TBitmap32& a, const TBitmap32& b)
{
    std::vector<TCellPos> changed;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                changed.emplace_back(x, y);
    return changed;
}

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
        // Window shortcuts only fire for the active window.
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        OpenGoodRom();
        ASSERT_TRUE(Panel11->isEnabled());
        ASSERT_EQ(Form->Editor.CurPos, 0);
        ASSERT_EQ(Form->UndoStack()->count(), 0);
    }

    // A key press as the user makes it: to the widget with the focus.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(Form.get()), key, modifiers);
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
        ASSERT_FALSE(Form->Editor.HasHoverCell());
    }

    TColor32 StripAt(int column, int row) const
    {
        return Form->Editor.WorkStrip.Pixel(Form->Editor.CurPos + column, row);
    }

    // What the edit box shows at the centre of a cell.
    TColor32 ShownAt(int column, int row) const
    {
        const QPoint p = CellCentre(column, row);
        return Rgb(EditPaintBox->Buffer().Pixel(p.x(), p.y()));
    }

    // A palette panel whose colour is none of `colours`.
    static int PanelNotIn(const std::vector<TColor32>& colours)
    {
        for (int i = 0; i < 10; ++i) {
            bool used = false;
            for (TColor32 c : colours)
                used = used || Rgb(c) == Rgb(Palette[std::size_t(i)].Color);
            if (!used)
                return i;
        }
        ADD_FAILURE() << "every palette colour is in use";
        return 0;
    }

    void ExpectViewsMatchState()
    {
        ExpectOverviewMatchesState();
        ExpectEditBoxMatchesState();
    }
};

TEST_F(EditingComfort, UndoTakesBackAClickAndRedoPutsItBack)
{
    const TBitmap32 before = Form->Editor.WorkStrip;
    const TColor32 old = StripAt(3, 4);
    const int pen = PanelNotIn({old});
    PickPen(pen);
    PaintCell(3, 4);
    // The same colour again on the same cell changes no pixel: no step.
    PaintCell(3, 4);
    const TBitmap32 painted = Form->Editor.WorkStrip;
    ASSERT_EQ(Rgb(StripAt(3, 4)), Rgb(Palette[std::size_t(pen)].Color));
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

    Undo();
    EXPECT_TRUE(Form->Editor.WorkStrip == before);
    EXPECT_EQ(ShownAt(3, 4), Rgb(old));
    ExpectViewsMatchState();

    RedoShiftZ();
    EXPECT_TRUE(Form->Editor.WorkStrip == painted);
    EXPECT_EQ(ShownAt(3, 4), Rgb(Palette[std::size_t(pen)].Color));
    ExpectViewsMatchState();
}

TEST_F(EditingComfort, DragIsOneStepAndUndoStopsAtTheStart)
{
    const TBitmap32 start = Form->Editor.WorkStrip;
    PickPen(PanelNotIn({StripAt(7, 0)}));
    PaintCell(7, 0);
    const TBitmap32 afterClick = Form->Editor.WorkStrip;

    // The press on (1, 2) paints nothing; the cells moved over and the one
    // released on do.
    const std::vector<TCellPos> cells{{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 4}};
    std::vector<TColor32> old;
    for (std::size_t i = 1; i < cells.size(); ++i)
        old.push_back(StripAt(cells[i].first, cells[i].second));
    const int pen = PanelNotIn(old);
    PickPen(pen);
    Drag(cells);
    const TBitmap32 afterDrag = Form->Editor.WorkStrip;
    for (std::size_t i = 1; i < cells.size(); ++i)
        ASSERT_EQ(Rgb(StripAt(cells[i].first, cells[i].second)), Rgb(Palette[std::size_t(pen)].Color));
    ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

    Undo();  // the whole drag, not just its last cell
    EXPECT_TRUE(Form->Editor.WorkStrip == afterClick);
    for (std::size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(ShownAt(cells[i].first, cells[i].second), Rgb(old[i - 1]));
    ExpectViewsMatchState();

    Undo();
    EXPECT_TRUE(Form->Editor.WorkStrip == start);

    // Past the start: nothing left to take back.
    const TEditorSnapshot atStart = Snapshot();
    Undo();
    Undo();
    ExpectSameEditor(atStart, Snapshot());
    ExpectViewsMatchState();

    RedoY();
    EXPECT_TRUE(Form->Editor.WorkStrip == afterClick);
    RedoShiftZ();
    EXPECT_TRUE(Form->Editor.WorkStrip == afterDrag);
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

TEST_F(EditingComfort, RebuildingTheStripClearsTheHistory)
{
    const QString picture = TempPath(QStringLiteral("fonts.bmp"));
    const std::vector<std::pair<const char*, std::function<void()>>> rebuilds{
        {"font set switch", [&] { FontSetCombobox->setCurrentIndex(1 - FontSetCombobox->currentIndex()); }},
        {"italic toggle", [&] { ToggleItalic(); }},
        {"picture import",
         [&] {
             Dialogs->SaveAnswers.push_back(picture);
             ExportBMP1->trigger();
             Dialogs->OpenAnswers.push_back(picture);
             ImportBMP1->trigger();
         }},
    };
    int pen = 0;
    for (const auto& [name, rebuild] : rebuilds) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Form->Editor.CurPos, 0);
        const TBitmap32 before = Form->Editor.WorkStrip;
        PickPen(pen);
        pen = (pen + 3) % 10;
        Drag({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}});
        const std::vector<TCellPos> painted = ChangedPixels(before, Form->Editor.WorkStrip);
        ASSERT_FALSE(painted.empty());
        ASSERT_NO_FATAL_FAILURE(LeaveEditBox());

        rebuild();
        ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QStringLiteral("; ")).toStdString();
        // A stale undo would put the old pixels into the new strip; make sure
        // it would be seen.
        const TBitmap32& rebuilt = Form->Editor.WorkStrip;
        bool wouldShow = false;
        for (const auto& [x, y] : painted)
            wouldShow = wouldShow || (x < rebuilt.Width() && before.Pixel(x, y) != rebuilt.Pixel(x, y));
        ASSERT_TRUE(wouldShow);

        const TEditorSnapshot afterRebuild = Snapshot();
        Undo();
        RedoShiftZ();
        ExpectSameEditor(afterRebuild, Snapshot());
    }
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
        ASSERT_NE(Form->Editor.PenColor, Palette[std::size_t(panel)].Color);
        PaintCell(panel, 1);
        ASSERT_EQ(QApplication::focusWidget(), EditPaintBox);
        Type(key);
        EXPECT_EQ(Form->Editor.PenColor, Palette[std::size_t(panel)].Color);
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
        const TColor32 pen = Form->Editor.PenColor;
        ASSERT_TRUE(field->hasFocus());
        Type(key);
        EXPECT_EQ(Form->Editor.PenColor, pen);
        EXPECT_TRUE(field->text().contains(QLatin1Char(digit))) << field->text().toStdString();
    }
}

} // namespace
