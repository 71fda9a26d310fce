// The keyboard reaches everything: the edit box's cell cursor (moves, the
// edges, Space, a Shift stroke as one step, margins, F3), the tool windows
// letting go of the keyboard and closing on Escape, the View menu mirroring
// the controls, and pastes that leave what is not pasted.
#include "AppFixture.h"

#include "GlyphMapWindow.h"
#include "PaintBox32.h"
#include "TextPreviewWindow.h"
#include "editor/Views.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <map>

namespace {

class KeyboardTest : public AppFixture {
protected:
    void SetUp() override
    {
        QSettings().clear();
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        OpenGoodRom();
        ASSERT_NO_FATAL_FAILURE(ActivateForKeys());
    }

    const TDocument& Doc() const { return Form->Document(); }
    QAction* Action(const char* name) const { return Form->findChild<QAction*>(QString::fromLatin1(name)); }

    // Tab from the last of the window's controls reaches the edit box.
    void TabIntoEditBox()
    {
        Button2->setFocus(Qt::TabFocusReason);
        Type(Qt::Key_Tab);
        ASSERT_TRUE(EditPaintBox->hasFocus());
    }

    // Whether the box shows the cell cursor's frame on cell (column, row):
    // the outer pixel of the cell is the cursor's dark colour.
    bool CursorShownAt(int column, int row) const
    {
        // The cell's first box row is the first y with y * 7 div 300 = row.
        const TBitmap32& box = EditPaintBox->Buffer();
        const int top = (row * 300 + 6) / 7;
        return box.Pixel(column * 50 + 10, top) == KeyCursorDark && box.Pixel(column * 50 + 10, top + 2) == KeyCursorLight;
    }
    TColor32 StripPixel(int column, int row) const { return Doc().WorkStrip().Pixel(Doc().CurPos() + column, row); }

    // Keys pressed while Shift is held: one Shift press, the keys, one
    // release (QTest's own clicks press and release Shift around each key).
    void WithShiftHeld(std::initializer_list<int> keys)
    {
        QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(EditPaintBox, &shiftDown);
        for (int key : keys) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::ShiftModifier);
            QApplication::sendEvent(EditPaintBox, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::ShiftModifier);
            QApplication::sendEvent(EditPaintBox, &up);
        }
        QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(EditPaintBox, &shiftUp);
    }
};

TEST_F(KeyboardTest, TabReachesTheEditBoxWhichShowsAFocusFrameAndACursor)
{
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    EXPECT_EQ(EditPaintBox->Buffer().Pixel(0, 150), FocusFrameColor);
    EXPECT_TRUE(CursorShownAt(0, 0));
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 1x1"));

    Type(Qt::Key_Right);
    Type(Qt::Key_Right);
    Type(Qt::Key_Down);
    EXPECT_TRUE(CursorShownAt(2, 1));
    EXPECT_FALSE(CursorShownAt(0, 0));
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 3x2"));

    // Leaving the box takes the frame and the cursor away.
    Type(Qt::Key_Tab);
    EXPECT_FALSE(EditPaintBox->hasFocus());
    EXPECT_NE(EditPaintBox->Buffer().Pixel(0, 150), FocusFrameColor);
    EXPECT_FALSE(CursorShownAt(2, 1));
}

TEST_F(KeyboardTest, TheCursorStartsUnderThePointer)
{
    MoveOverEditBox(CellCentre(6, 4));
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    EXPECT_TRUE(CursorShownAt(6, 4));
    EXPECT_EQ(CursorLabel(), QStringLiteral("Cursor Position: 7x5"));
}

TEST_F(KeyboardTest, AtTheEdgesLeftAndRightMoveTheEditWindow)
{
    ScrollTo(30);
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    Type(Qt::Key_Left);
    EXPECT_EQ(Doc().CurPos(), 29) << "from column 0, Left moves the window";
    EXPECT_EQ(Form->Tool().CursorX(), 0);
    for (int i = 0; i < 9; ++i)
        Type(Qt::Key_Right);
    EXPECT_EQ(Doc().CurPos(), 29);
    EXPECT_EQ(Form->Tool().CursorX(), 9);
    Type(Qt::Key_Right);
    EXPECT_EQ(Doc().CurPos(), 30);
    EXPECT_EQ(Form->Tool().CursorX(), 9);
    EXPECT_EQ(ScrollBar1->value(), 30);
    // Up and Down stop at the first and last row.
    Type(Qt::Key_Up);
    EXPECT_EQ(Form->Tool().CursorY(), 0);
    for (int i = 0; i < 9; ++i)
        Type(Qt::Key_Down);
    EXPECT_EQ(Form->Tool().CursorY(), 6);
}

TEST_F(KeyboardTest, SpacePaintsTheCursorsCellAsOneStep)
{
    ToggleItalic();  // upright: cell (c, r) is font column CurPos + c + 7
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    Type(Qt::Key_Right);
    Type(Qt::Key_Down);
    const int panel = PanelNotIn({StripPixel(1, 1)});
    Type(Qt::Key_1 + panel);
    Type(Qt::Key_Space);
    EXPECT_EQ(Doc().Pixels(FontSet::Main).Pixel(8, 1), Palette[std::size_t(panel)].Color);
    EXPECT_EQ(Doc().History()->count(), 1);
    EXPECT_EQ(Doc().History()->undoText(), QStringLiteral("Paint"));
    // Enter paints the cell too; the same colour again is no step.
    Type(Qt::Key_Return);
    EXPECT_EQ(Doc().History()->count(), 1);
}

TEST_F(KeyboardTest, ShiftArrowsPaintEachCellEnteredAsOneStroke)
{
    ToggleItalic();
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    const TBitmap32 before = Doc().Pixels(FontSet::Main);
    const int panel =
        PanelNotIn({StripPixel(1, 0), StripPixel(2, 0), StripPixel(2, 1), StripPixel(2, 2), StripPixel(2, 3)});
    const TColor32 pen = Palette[std::size_t(panel)].Color;
    Type(Qt::Key_1 + panel);
    WithShiftHeld({Qt::Key_Right, Qt::Key_Right, Qt::Key_Down});

    TBitmap32 expected = before;
    expected.SetPixel(8, 0, pen);
    expected.SetPixel(9, 0, pen);
    expected.SetPixel(9, 1, pen);
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == expected);
    EXPECT_EQ(Doc().History()->count(), 1) << "the keys pressed while Shift was held are one step";
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == before);

    // Each new Shift press starts a new stroke.
    Type(Qt::Key_Y, Qt::ControlModifier);
    WithShiftHeld({Qt::Key_Down});
    WithShiftHeld({Qt::Key_Down});
    EXPECT_EQ(Doc().History()->count(), 3);
}

TEST_F(KeyboardTest, MarginCellsTakeNoPaintFromKeys)
{
    // Italic, column 0: rows 0-3 are margin cells.
    ASSERT_NO_FATAL_FAILURE(TabIntoEditBox());
    const TBitmap32 before = Doc().Pixels(FontSet::Main);
    Type(Qt::Key_1 + PanelNotIn({Doc().StripBackColor()}));
    Type(Qt::Key_Space);
    WithShiftHeld({Qt::Key_Down});
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == before);
    EXPECT_EQ(Doc().History()->count(), 0);
}

TEST_F(KeyboardTest, FindNextPutsTheCursorOnThePixelItFound)
{
    // Upright Main, font column 60 row 3 gets a colour outside the palette.
    ToggleItalic();
    TBitmap32 picture(1, 1);
    picture.SetPixel(0, 0, Color32(1, 2, 3));
    ScrollTo(60 - 7 - 4);
    ASSERT_TRUE(Form->Document().Paste(picture));  // at cell (0, 0): font column 60 - 4
    ScrollTo(0);
    EditPaintBox->setFocus();
    Action("FindUncoded1")->trigger();
    const int cursorColumn = (60 - 4 - 7) - Doc().CurPos();
    EXPECT_EQ(Form->Tool().CursorX(), cursorColumn);
    EXPECT_EQ(Form->Tool().CursorY(), 0);
    EXPECT_TRUE(CursorShownAt(cursorColumn, 0));
}

// ---- Tool windows ---------------------------------------------------------------------

TEST_F(KeyboardTest, TabLeavesTheGlyphMapTableAndEscapeClosesBothToolWindows)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 7, 3, 4, 0});
    map.SetGlyph({U'B', 11, 2, 3, 0});
    Form->Document().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    Action("GlyphMap1")->trigger();
    auto* window = Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("GlyphTable"));
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 0);
    // The window's own focus (it need not be the active window here).
    QTest::keyClick(table, Qt::Key_Tab);
    QWidget* next = window->focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, table) << "Tab stays in the table";
    QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), table) << "Shift+Tab goes back to the table";

    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    Action("TextPreview1")->trigger();
    auto* preview = Form->findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    QWidget* field = preview->findChild<QWidget*>(QStringLiteral("PreviewText"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible()) << "Escape in the text field closes the preview too";
}

TEST_F(KeyboardTest, ToolWindowButtonsHaveMnemonics)
{
    Action("GlyphMap1")->trigger();
    auto* window = Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    ASSERT_NE(window, nullptr);
    // Each button has a letter, and no two controls of the window share one:
    // Alt and a shared letter only moves the focus between them, it presses
    // neither.
    std::map<QChar, QString> taken;
    auto takeMnemonic = [&](const QString& text, const QString& name) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size())
            return false;
        const QChar letter = text.at(amp + 1).toLower();
        const auto [at, fresh] = taken.emplace(letter, name);
        EXPECT_TRUE(fresh) << name.toStdString() << " and " << at->second.toStdString() << " both take Alt+"
                           << QString(letter).toStdString();
        return true;
    };
    for (QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_TRUE(takeMnemonic(button->text(), button->objectName())) << button->objectName().toStdString();
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy())
            takeMnemonic(label->text(), label->objectName());
    Action("TextPreview1")->trigger();
    auto* copy = Form->findChild<QPushButton*>(QStringLiteral("CopyPictureButton"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->text().contains(QLatin1Char('&')));
}

// ---- View menu --------------------------------------------------------------------------

TEST_F(KeyboardTest, ViewMenuAndTheControlsFollowEachOther)
{
    QAction* italic = Action("Italic1");
    QAction* main = Action("MainSet1");
    QAction* yellow = Action("YellowSet1");
    ASSERT_TRUE(italic && main && yellow);
    EXPECT_TRUE(italic->isChecked());
    EXPECT_TRUE(main->isChecked());

    Type(Qt::Key_F7);
    EXPECT_FALSE(Doc().ItalicMode());
    EXPECT_FALSE(CheckBox1->isChecked());
    EXPECT_FALSE(italic->isChecked());
    ToggleItalic();  // the box
    EXPECT_TRUE(italic->isChecked());

    Type(Qt::Key_F6);
    EXPECT_EQ(Doc().ActiveFontSet(), FontSet::Yellow);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    EXPECT_TRUE(yellow->isChecked());
    EXPECT_TRUE(EditPaintBox->hasFocus()) << "the keyboard goes to the edit box";
    Type(Qt::Key_F5);
    EXPECT_EQ(Doc().ActiveFontSet(), FontSet::Main);
    EXPECT_TRUE(main->isChecked());

    // The selector's keys change the set and hand the keyboard back, so the
    // next digit picks a colour instead of typing into the field.
    FontSetCombobox->setFocus();
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    EXPECT_EQ(Doc().ActiveFontSet(), FontSet::Yellow);
    EXPECT_TRUE(yellow->isChecked());
    EXPECT_TRUE(EditPaintBox->hasFocus());
    Type(Qt::Key_3);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    EXPECT_EQ(Form->Tool().PenPanel(), 2);
}

// ---- Pastes -------------------------------------------------------------------------------

TEST_F(KeyboardTest, APasteLeavesCellsUnderTransparentPixelsAndItalicMarginsAsTheyAre)
{
    ToggleItalic();  // upright Main: cell (c, r) is font column CurPos + c + 7
    ScrollTo(100);
    const TBitmap32 before = Doc().Pixels(FontSet::Main);
    // A 3 x 1 picture: opaque, transparent, opaque.
    const TColor32 a = Palette[std::size_t(PanelNotIn({StripPixel(0, 2)}))].Color;
    const TColor32 c = Palette[std::size_t(PanelNotIn({StripPixel(2, 2)}))].Color;
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, a);
    picture.setPixel(1, 0, 0x00123456u);
    picture.setPixel(2, 0, c);
    // Row 2 of the edit window: paste with the picture's top-left there by
    // pasting a 3 x 3 picture whose first two rows are transparent.
    QImage tall(3, 3, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    for (int x = 0; x < 3; ++x)
        tall.setPixel(x, 2, picture.pixel(x, 0));
    QGuiApplication::clipboard()->setImage(tall);
    EditPaintBox->setFocus();
    Type(Qt::Key_V, Qt::ControlModifier);

    TBitmap32 expected = before;
    expected.SetPixel(100 + 0 + 7, 2, a);
    expected.SetPixel(100 + 2 + 7, 2, c);
    EXPECT_TRUE(Doc().Pixels(FontSet::Main) == expected);

    // A copy of the italic edit window at column 0 holds margin cells; pasted
    // upright over other pixels, it leaves those pixels as they were.
    Type(Qt::Key_Z, Qt::ControlModifier);
    ToggleItalic();
    ScrollTo(0);
    Type(Qt::Key_C, Qt::ControlModifier);
    ToggleItalic();
    ScrollTo(200);
    const TBitmap32 upright = Doc().Pixels(FontSet::Main);
    Type(Qt::Key_V, Qt::ControlModifier);
    const TBitmap32 after = Doc().Pixels(FontSet::Main);
    // Italic rows 0-1 at columns 0 and 1 are margins: font columns 207 and
    // 208 of rows 0-1 keep their pixels; rows 2-3 lose only column 0.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{207, 0}, {208, 0}, {207, 1}, {208, 1}, {207, 2}, {207, 3}})
        EXPECT_EQ(after.Pixel(x, y), upright.Pixel(x, y)) << x << "," << y;
    // Where the copy held font pixels, the paste wrote them: cell (2, 0)
    // of the italic window showed font column 7 of row 0.
    EXPECT_EQ(after.Pixel(209, 0), before.Pixel(7, 0));
}

} // namespace
