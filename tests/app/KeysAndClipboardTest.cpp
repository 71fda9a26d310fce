// The window's keys, its clipboard, the overview's clicks and Save Patch:
// what is the window's own (keys reaching their commands, the clipboard's
// picture, dialogs and messages); the rules behind them are the session's
// and tested there.
#include "AppFixture.h"

#include "PaintBox32.h"
#include "Unit1.h"
#include "exchange/Exchange.h"
#include "exchange/Patch.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the main window through real key and mouse events. The helpers copy pictures between
// TBitmap32 and QImage pixel by pixel, so a comparison with the clipboard is exact in colour and
// in alpha.
class KeysTest : public AppFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a called function ends just that function. The wrapper makes
        // SetUp end as well, so activation is not tried on a fixture whose own set-up failed.
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(ActivateForKeys());
    }

    const TDocument& Ed() const { return Form->Document(); }

    // Writes the 32-bit values unchanged into an unpremultiplied format, so a colour put on the
    // clipboard is the one the test chose, whatever its alpha.
    static QImage ImageOf(const TBitmap32& bitmap)
    {
        QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                image.setPixel(x, y, bitmap.Pixel(x, y));
        return image;
    }

    // The clipboard's picture, pixel for pixel, as 0xAARRGGBB.
    static TBitmap32 ClipboardPixels()
    {
        // The clipboard may hand back another pixel format; converting first gives plain,
        // unpremultiplied values. With no picture the image is null, both sizes are 0 and the
        // loops copy nothing.
        const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        TBitmap32 pixels(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels.SetPixel(x, y, image.pixel(x, y));
        return pixels;
    }

    // Takes `width` columns at full height, the right edge exclusive: left 40 and width 10 give
    // columns 40 to 49.
    static TBitmap32 Cut(const TBitmap32& strip, int left, int width)
    {
        TBitmap32 part(width, strip.Height());
        strip.DrawTo(part, part.BoundsRect(), TRect{left, 0, left + width, strip.Height()});
        return part;
    }
};

// ---- Menus and shortcuts -----------------------------------------------------------

struct TShortcutCase {
    const char* Name;      // the entry's object name
    const char* Caption;   // as shown, mnemonic marks left out
    QKeySequence Keys;
    bool Editing;          // pressed while a ROM is open
    // Runs after the key press and makes its own assertions on the recorded dialogs or on the
    // window.
    std::function<void(TScriptedDialogs&, TMainForm&)> Expect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TShortcutCase. Without it a failing case is printed as raw bytes.
void PrintTo(const TShortcutCase& c, std::ostream* os) { *os << c.Name; }

class ShortcutTest : public KeysTest, public ::testing::WithParamInterface<TShortcutCase> {};

// Checks the entry's caption and shortcut first, then presses the keys instead of triggering the
// action, so a shortcut that is shown but does not reach its command fails too.
TEST_P(ShortcutTest, ShownInTheMenuAndRunsItsCommand)
{
    const TShortcutCase& c = GetParam();
    auto* action = Form->findChild<QAction*>(QString::fromLatin1(c.Name));
    ASSERT_NE(action, nullptr);
    // text() returns a copy, so removing the marks leaves the menu itself as it is.
    EXPECT_EQ(action->text().remove(QLatin1Char('&')), QString::fromUtf8(c.Caption));
    EXPECT_EQ(action->shortcut(), c.Keys);
    if (c.Editing)
        OpenGoodRom();
    // With a ROM open the keys are pressed in the edit box; without one the focus moves on to the
    // window itself.
    EditPaintBox->setFocus();
    if (!c.Editing)
        Form->setFocus();

    // A dialog the command asks for is cancelled.
    Dialogs->OpenAnswers.push_back(std::nullopt);
    // One cancel of either kind is queued whatever the command is, so a row need not say which
    // dialog it opens. An answer that is not asked for stays in its queue.
    Dialogs->SaveAnswers.push_back(std::nullopt);
    // A key sequence can hold several chords; the table's have one, which is split here into the
    // key and its modifiers.
    const QKeyCombination keys = c.Keys[0];
    Type(int(keys.key()), keys.keyboardModifiers());
    c.Expect(*Dialogs, *Form);
}

// Looks at the latest request alone. The test for an empty list must come first, as back() on an
// empty vector is undefined.
bool Asked(const TScriptedDialogs& d, const char* dialog)
{
    return !d.Requests.empty() && d.Requests.back().Name == QString::fromLatin1(dialog);
}

// The object name also becomes the test's name, so it must be unique and made of letters, digits
// and underscores.
const TShortcutCase kShortcuts[] = {
    {"OpenROM1", "Open ROM", QKeySequence(Qt::CTRL | Qt::Key_O), false,
     [](TScriptedDialogs& d, TMainForm&) { EXPECT_TRUE(Asked(d, "OpenDialog1")); }},
    {"SaveROM1", "Save ROM", QKeySequence(Qt::CTRL | Qt::Key_S), true,
     [](TScriptedDialogs& d, TMainForm&) { EXPECT_TRUE(Asked(d, "SaveDialog1")); }},
    {"CloseROM1", "Close ROM", QKeySequence(Qt::CTRL | Qt::Key_W), true,
     [](TScriptedDialogs&, TMainForm& f) { EXPECT_FALSE(f.Document().Editing()); }},
    {"ExportBMP1", "Export BMP", QKeySequence(Qt::CTRL | Qt::Key_E), true,
     [](TScriptedDialogs& d, TMainForm&) { EXPECT_TRUE(Asked(d, "SaveDialog2")); }},
    {"ImportBMP1", "Import BMP", QKeySequence(Qt::CTRL | Qt::Key_I), true,
     [](TScriptedDialogs& d, TMainForm&) { EXPECT_TRUE(Asked(d, "OpenDialog2")); }},
    {"About1", "About", QKeySequence(Qt::Key_F1), false,
     [](TScriptedDialogs& d, TMainForm&) {
         // Fatal on purpose: it leaves the lambda before the element below is read from an empty
         // list.
         ASSERT_EQ(d.ModalDialogs.size(), 1u);
         EXPECT_NE(qobject_cast<TForm1*>(d.ModalDialogs[0]), nullptr);
     }},
    {"Exit1", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), false,
     [](TScriptedDialogs&, TMainForm& f) { EXPECT_FALSE(f.isVisible()); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ShortcutTest, ::testing::ValuesIn(kShortcuts),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KeysTest, DialogsCancelledByTheShortcutsChangeNothing)
{
    // Every shortcut that asks for a file: a cancel is scripted for it.
    Dialogs->OpenAnswers.push_back(std::nullopt);
    Type(Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(Form->Document().Editing());
    OpenGoodRom();
    // Two save answers, for Ctrl+S and Ctrl+E, and one open answer for Ctrl+I.
    Dialogs->SaveAnswers.push_back(std::nullopt);
    Dialogs->SaveAnswers.push_back(std::nullopt);
    Dialogs->OpenAnswers.push_back(std::nullopt);
    const TEditorSnapshot before = Snapshot();
    Type(Qt::Key_S, Qt::ControlModifier);
    Type(Qt::Key_E, Qt::ControlModifier);
    Type(Qt::Key_I, Qt::ControlModifier);
    ExpectSameEditor(before, Snapshot());
    // Empty queues prove that the dialogs were really asked for. Otherwise keys that did nothing
    // at all would pass the comparison above.
    EXPECT_TRUE(Dialogs->SaveAnswers.empty() && Dialogs->OpenAnswers.empty());
}

TEST_F(KeysTest, MenuTitlesHaveMnemonics)
{
    struct TTitle {
        QAction* Menu;
        const char* Caption;
    };
    for (const TTitle& t : {TTitle{File1, "File"}, TTitle{Font1, "Font"}, TTitle{N1, "?"}}) {
        EXPECT_TRUE(t.Menu->text().contains(QLatin1Char('&'))) << t.Caption;
        EXPECT_EQ(t.Menu->text().remove(QLatin1Char('&')), QString::fromLatin1(t.Caption));
    }
    Type(Qt::Key_F, Qt::AltModifier);
    // The popup may appear only after further events are processed, so this waits for it instead
    // of testing once.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), File1->menu());
    // An open popup takes the keyboard and the mouse, so it is closed before the test ends.
    QApplication::activePopupWidget()->close();
}

// ---- Moves -------------------------------------------------------------------------

TEST_F(KeysTest, FastMovesTenColumnsAndToTheEnds)
{
    OpenGoodRom();
    ScrollTo(100);
    EditPaintBox->setFocus();
    Type(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Ed().CurPos(), 110);
    Type(Qt::Key_Left, Qt::ControlModifier);
    Type(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Ed().CurPos(), 90);

    ScrollBar1->setFocus();
    Type(Qt::Key_PageDown);
    EXPECT_EQ(Ed().CurPos(), 100);
    Type(Qt::Key_PageUp);
    EXPECT_EQ(Ed().CurPos(), 90);
    Type(Qt::Key_Right);
    EXPECT_EQ(Ed().CurPos(), 91) << "the arrow keys still move one column";
    Type(Qt::Key_End);
    // The last position is the italic strip's 383 columns less the 10 that the edit window shows.
    EXPECT_EQ(Ed().CurPos(), 373);
    Type(Qt::Key_Home);
    EXPECT_EQ(Ed().CurPos(), 0);
    // The bar's own steps both stay 1, so the ten-column moves of Page Up and Page Down do not
    // come from its page step.
    EXPECT_EQ(ScrollBar1->singleStep(), 1);
    EXPECT_EQ(ScrollBar1->pageStep(), 1);

    // In the selector's text field, Ctrl+Right moves the field's cursor.
    FontSetCombobox->lineEdit()->setFocus();
    // The cursor starts at 0 so that its move can be seen. The strip is at 0 too, after Home, so a
    // Ctrl+Right that reached the window would show as 10.
    FontSetCombobox->lineEdit()->setCursorPosition(0);
    Type(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Ed().CurPos(), 0);
    EXPECT_GT(FontSetCombobox->lineEdit()->cursorPosition(), 0);
}

// The new position is CurPos plus the clicked overview column less 83, kept within 0 to 373. From
// 100, x 499 is column 166, which gives 183; from 5, x 0 would give -78 and stops at 0.
TEST_F(KeysTest, OverviewClickPutsTheClickedColumnAtTheWindowsLeft)
{
    OpenGoodRom();
    struct TCase {
        int From, X, Expected;
    };
    // Overview column = x * 167 / 500; column 83 is where CurPos is drawn.
    const TCase cases[] = {{100, 0, 17}, {100, 499, 183}, {100, 250, 100}, {5, 0, 0}, {360, 499, 373}};
    for (const TCase& c : cases) {
        // A click moves relative to the current position, so each case has to set its own start.
        ScrollTo(c.From);
        QTest::mouseClick(FontPaintBox, Qt::LeftButton, {}, QPoint(c.X, 10));
        EXPECT_EQ(Ed().CurPos(), c.Expected) << c.From << " " << c.X;
        EXPECT_EQ(ScrollBar1->value(), c.Expected);
    }
    // A drag: the column under the pointer at each move, as drawn at the
    // press. The press at x 250 is column 83, CurPos's own, so it stays at
    // 100; x 280 is column 93 (93.5 rounded down), ten to the right: 110.
    ScrollTo(100);
    QTest::mousePress(FontPaintBox, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_EQ(Ed().CurPos(), 100);
    QTest::mouseMove(FontPaintBox, QPoint(280, 10));
    EXPECT_EQ(Ed().CurPos(), 110);
    QTest::mouseRelease(FontPaintBox, Qt::LeftButton, {}, QPoint(280, 10));
    // Were the drag still active, x 400 would be column 133, 50 to the right of 83, and the
    // position would become 150.
    QTest::mouseMove(FontPaintBox, QPoint(400, 10));
    EXPECT_EQ(Ed().CurPos(), 110) << "no button, no move";
    ExpectOverviewMatchesState();
}

TEST_F(KeysTest, TabStopsAreTheVisibleControlsAndTheScrollBarShowsItsFocus)
{
    OpenGoodRom();
    // The walk starts here, so the edit box, last in the window's order, comes second and the
    // selector follows as the order wraps round.
    Button2->setFocus();
    std::vector<QWidget*> stops;
    // Twelve is just a bound: if the focus never returns to the first stop, the loop still ends
    // and the count below fails.
    for (int i = 0; i < 12; ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (!stops.empty() && w == stops.front())
            break;
        stops.push_back(w);
        Type(Qt::Key_Tab);
    }
    // The edit box is the last stop, after the window's own controls.
    const std::vector<QWidget*> expected{Button2, EditPaintBox, FontSetCombobox, Button3, ScrollBar1, CheckBox1};
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(stops.size(), expected.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // The selector's stop is its text field.
        const bool same = stops[i] == expected[i] || stops[i]->parentWidget() == expected[i];
        EXPECT_TRUE(same) << "stop " << i << " is " << stops[i]->objectName().toStdString();
        EXPECT_TRUE(stops[i]->isVisible());
    }

    // The first picture must be taken without the focus, wherever the Tab walk left it.
    ScrollBar1->clearFocus();
    const QImage unfocused = ScrollBar1->grab().toImage();
    ScrollBar1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ScrollBar1->hasFocus());
    const QImage focused = ScrollBar1->grab().toImage();
    EXPECT_NE(unfocused, focused) << "the focused scroll bar looks the same";
}

// ---- Clipboard ---------------------------------------------------------------------

TEST_F(KeysTest, CopyPutsTheEditWindowOrTheStripOnTheClipboardExactly)
{
    OpenGoodRom();
    ScrollTo(40);
    MoveOverEditBox(CellCentre(3, 3));  // the pen preview is not copied
    Type(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    const TBitmap32 window = ClipboardPixels();
    ASSERT_EQ(window.Width(), 10);
    ASSERT_EQ(window.Height(), 7);
    // The window shows strip columns 40 to 49, so the copy must equal that part of the strip,
    // without the previewed pen colour.
    EXPECT_TRUE(window == Cut(Ed().WorkStrip(), 40, 10));

    // The whole italic strip: its margin cells (rows 0-1 at columns 0 and
    // 1, rows 2-3 at columns 0 and 382, rows 4-6 at column 382) go out
    // with alpha 0 and their colour kept.
    TBitmap32 strip = Ed().WorkStrip();
    const std::vector<std::pair<int, int>> margins{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {382, 2},
                                                   {0, 3}, {382, 3}, {382, 4}, {382, 5}, {382, 6}};
    // The mask clears the alpha byte and keeps the 24 colour bits: 0xFF102030 becomes 0x00102030.
    // A premultiplied copy would lose the colour at alpha 0 and fail the comparison.
    for (const auto& [x, y] : margins)
        strip.SetPixel(x, y, strip.Pixel(x, y) & 0x00FFFFFFu);
    Type(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ClipboardPixels() == strip);
    EXPECT_EQ(ClipboardPixels().Width(), 383);
}

TEST_F(KeysTest, PasteChangesExactlyTheCoveredCellsAndTheSavedNibbles)
{
    OpenGoodRom();
    ToggleItalic();  // upright: strip column x is font column x + 7
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);  // Yellow
    ScrollTo(200);
    const TBitmap32 before = Ed().WorkStrip();

    // A 4 x 3 picture of palette colours unlike the strip's there.
    TBitmap32 picture(4, 3);
    std::vector<TFontPixel> expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The colour is chosen to differ from the one already in that cell, so a cell that the
            // paste skipped shows up. The same entry supplies the colour for the strip and the
            // code for the ROM.
            const TPaletteEntry& e = Palette[std::size_t(PanelNotIn({before.Pixel(200 + x, y)}))];
            picture.SetPixel(x, y, e.Color);
            expected.push_back({FontSet::Yellow, 200 + x + 7, y, e.Code});
        }
    QGuiApplication::clipboard()->setImage(ImageOf(picture));
    // In the selector's text field Ctrl+V would be the field's own paste.
    EditPaintBox->setFocus();
    Type(Qt::Key_V, Qt::ControlModifier);

    // The expected strip is the old one with the picture drawn at the window's left column and top
    // row, so a change outside the 4 x 3 cells fails as well.
    TBitmap32 strip = before;
    picture.DrawTo(strip, 200, 0);
    EXPECT_TRUE(Ed().WorkStrip() == strip);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    EXPECT_TRUE(Form->isWindowModified());
    ExpectEditBoxMatchesState();
    ExpectOverviewMatchesState();

    const QString out = TempPath(QStringLiteral("pasted.rom"));
    SaveRomAs(out);
    // The original bytes with just these twelve font pixels replaced; strip column 200 is stored
    // as font column 207.
    EXPECT_TRUE(ReadBytes(out.toStdString()) == WithFontPixels(RomBytes, *Release, expected));

    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Ed().WorkStrip() == before) << "the paste is one step";
}

TEST_F(KeysTest, PasteWithoutAPictureOrOfOneTooLargeSaysSoAndChangesNothing)
{
    OpenGoodRom();
    EditPaintBox->setFocus();
    const TEditorSnapshot before = Snapshot();
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    Type(Qt::Key_V, Qt::ControlModifier);
    // Only 2 rows high, so it is the width that makes this picture too large.
    QGuiApplication::clipboard()->setImage(QImage(4097, 2, QImage::Format_ARGB32));
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->Messages, (QStringList{QStringLiteral("The clipboard holds no picture."),
                                              QStringLiteral("The picture on the clipboard is too large to paste.")}));
    ExpectSameEditor(before, Snapshot());
    // A refused paste must not leave an undo step either.
    EXPECT_EQ(Form->Document().History()->count(), 0);
}

TEST_F(KeysTest, InTheSelectorsFieldCopyAndPasteAreTheFieldsOwn)
{
    OpenGoodRom();
    // A picture goes on the clipboard first, so the text found after Ctrl+C must come from the
    // field.
    QGuiApplication::clipboard()->setImage(ImageOf(TBitmap32(10, 7)));
    QLineEdit* field = FontSetCombobox->lineEdit();
    field->setFocus();
    field->selectAll();
    Type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Main"));
    // The picture is put back, the size of the whole edit window: if the window took Ctrl+V, it
    // would have something to paste.
    QGuiApplication::clipboard()->setImage(ImageOf(TBitmap32(10, 7)));
    const TBitmap32 before = Ed().WorkStrip();
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Ed().WorkStrip() == before);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// ---- Save Patch and the import's report -----------------------------------------------

TEST_F(KeysTest, SavePatchWritesWhatTurnsTheOpenedRomIntoTheSavedOne)
{
    auto* savePatch = Form->findChild<QAction*>(QStringLiteral("SavePatch1"));
    ASSERT_NE(savePatch, nullptr);
    EXPECT_FALSE(savePatch->isEnabled());
    OpenGoodRom();
    EXPECT_TRUE(savePatch->isEnabled());
    // The pen gets a colour other than that of the cell painted next, so the stroke really changes
    // the ROM.
    PickPen(PanelNotIn({Ed().WorkStrip().Pixel(Ed().CurPos() + 2, 2)}));
    PaintCell(2, 2);

    // Cancelled: nothing written, but the strip went into its set.
    Dialogs->SaveAnswers.push_back(std::nullopt);
    savePatch->trigger();
    // Opening the ROM was the first request, the cancelled patch the second.
    ASSERT_EQ(Dialogs->Requests.size(), 2u);
    EXPECT_EQ(Dialogs->Requests.back().Filter, QStringLiteral("BPS patch (*.bps);;IPS patch (*.ips)"));

    const QString saved = TempPath(QStringLiteral("saved.rom"));
    SaveRomAs(saved);
    const std::vector<std::uint8_t> target = ReadBytes(saved.toStdString());
    // If nothing had changed, an empty patch would pass the checks below.
    ASSERT_FALSE(target == RomBytes);

    // The name is given without an extension; the file is read back below as fix.bps, so the
    // chosen filter supplies it.
    Dialogs->SaveAnswers.push_back(TempPath(QStringLiteral("fix")));  // BPS, the first filter
    savePatch->trigger();
    Dialogs->SaveAnswers.push_back(TempPath(QStringLiteral("fix-old")));
    Dialogs->FilterAnswers.push_back(QStringLiteral("IPS patch (*.ips)"));
    savePatch->trigger();
    EXPECT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QLatin1Char('\n')).toStdString();
    // The patches are judged by applying them to the bytes first opened, not by their own content.
    // Saving under another name must therefore not change what a patch starts from.
    EXPECT_TRUE(ApplyBps(RomBytes, ReadBytes(TempPath(QStringLiteral("fix.bps")).toStdString())) == target);
    EXPECT_TRUE(ApplyIps(RomBytes, ReadBytes(TempPath(QStringLiteral("fix-old.ips")).toStdString())) == target);
    EXPECT_EQ(QDir(TempDir.path()).entryList(QDir::Files).size(), 4) << "the ROM, its copy and two patches";
}

TEST_F(KeysTest, ImportOfColorsOutsideThePaletteSaysHowManyAndWhereAndPatchIsRefused)
{
    OpenGoodRom();
    TBitmap32 main = Form->Document().Fonts().FontBitmap(FontSet::Main);
    // Two of the three stray pixels share a colour, so the expected 3 counts pixels and not
    // colours. Storage order goes by row first: column 200 in row 0 comes before column 30 in row
    // 4.
    main.SetPixel(30, 4, Color32(1, 2, 3));
    main.SetPixel(31, 4, Color32(1, 2, 3));
    main.SetPixel(200, 0, Color32(9, 9, 9));
    const QString picture = TempPath(QStringLiteral("stray.bmp"));
    ExportBMP(main, Form->Document().Fonts().FontBitmap(FontSet::Yellow), picture);
    Dialogs->OpenAnswers.push_back(picture);
    ImportBMP1->trigger();
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("3 pixels of the fonts have a colour outside the palette")))
        << Dialogs->Messages[0].toStdString();
    EXPECT_TRUE(Dialogs->Messages[0].contains(QStringLiteral("font set Main, column 200, row 0")))
        << "the first in storage order";

    const QString patch = TempPath(QStringLiteral("refused.bps"));
    Dialogs->SaveAnswers.push_back(patch);
    Form->findChild<QAction*>(QStringLiteral("SavePatch1"))->trigger();
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_TRUE(Dialogs->Errors[0].contains(QStringLiteral("column 200, row 0"))) << Dialogs->Errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(patch));
    // Font column 200 in row 0 is italic strip column 200 - 7 + 2 = 195. With ten columns shown,
    // the position must lie between 186 and 195.
    EXPECT_LE(Ed().CurPos(), 200 - 7 + 2);
    EXPECT_GT(Ed().CurPos() + 10, 200 - 7 + 2) << "the edit window shows the refused pixel";
}

} // namespace
