// The main window's two states and its commands: Open ROM, Close ROM,
// Save ROM, the palette panels and the About box.
#include "AppFixture.h"

#include "ColorPanel.h"
#include "PaintBox32.h"
#include "Unit1.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace {

// The fixture under the tests here. ExpectState checks the whole window in one call, so a test can
// repeat it after each command and catch a control that was left in the other state.
class WindowTest : public AppFixture {
protected:
    // Every control and menu entry that the two states differ in, checked
    // against the state table; plus what stays the same in both.
    void ExpectState(bool editing)
    {
        // The state's name goes into each failure message, because a single test calls this helper
        // for both states and the line number alone would not tell them apart.
        SCOPED_TRACE(editing ? "editing state" : "no-ROM state");
        struct Row {
            const char* Name;
            QWidget* Widget;
            bool ShownNoRom, EnabledNoRom, ShownEditing, EnabledEditing;
        };
        // Visible and enabled are checked apart, since a control can be hidden yet still enabled:
        // Button1 is {false, true} while editing. isVisible() is also false when a parent is not
        // shown, so the form itself must be on screen before this is called.
        const Row widgets[] = {
            {"Button1", Button1, true, true, false, true},
            {"Button2", Button2, false, true, true, true},
            {"Button3", Button3, true, false, true, true},
            {"FontSetCombobox", FontSetCombobox, true, false, true, true},
            {"CheckBox1", CheckBox1, true, false, true, true},
            {"Panel11", Panel11, false, false, true, true},
            {"Image1", Image1, true, true, false, true},
            {"Label2", Label2, true, true, true, true},
        };
        // EXPECT rather than ASSERT lets the loop run on after a mismatch, so one run reports
        // every wrong control by name.
        for (const Row& r : widgets) {
            EXPECT_EQ(r.Widget->isVisible(), editing ? r.ShownEditing : r.ShownNoRom) << r.Name;
            EXPECT_EQ(r.Widget->isEnabled(), editing ? r.EnabledEditing : r.EnabledNoRom) << r.Name;
        }

        struct Entry {
            const char* Name;
            QAction* Action;
            bool EnabledNoRom, EnabledEditing;
        };
        // OpenROM1 and CloseROM1 are enabled in opposite states, which forces a close before
        // another open. File1, Exit1, N1 and About1 stay enabled throughout.
        const Entry entries[] = {
            {"File1", File1, true, true},          {"OpenROM1", OpenROM1, true, false},
            {"CloseROM1", CloseROM1, false, true}, {"SaveROM1", SaveROM1, false, true},
            {"Exit1", Exit1, true, true},          {"Font1", Font1, false, true},
            {"N1", N1, true, true},                {"About1", About1, true, true},
        };
        for (const Entry& e : entries)
            EXPECT_EQ(e.Action->isEnabled(), editing ? e.EnabledEditing : e.EnabledNoRom) << e.Name;

        // Open ROM and Close ROM share one place.
        EXPECT_EQ(Button1->pos(), QPoint(434, 8));
        // Two controls may share a position because the table above shows just one of them in each
        // state. The same holds for Image1 and Panel11, which fill the same rectangle.
        EXPECT_EQ(Button2->pos(), QPoint(434, 8));
        EXPECT_EQ(Image1->geometry(), QRect(8, 39, 500, 426));
        EXPECT_EQ(Panel11->geometry(), QRect(8, 39, 500, 426));
    }

    std::vector<std::uint8_t> ReadFile(const QString& path) { return ReadBytes(path.toStdString()); }
};

// ---- States ---------------------------------------------------------------------

// Each command has a button and a menu entry that run the same steps.
class WindowStateTest : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is true for the menu run and false for the button run, which matches the
    // suffixes chosen at the instantiation.
    bool ViaMenu() const { return GetParam(); }
    void Open()
    {
        // The answer has to be queued before the command, because the dialog is asked for while
        // the click or trigger is still being handled.
        Dialogs->OpenAnswers.push_back(RomPath);
        if (ViaMenu())
            OpenROM1->trigger();
        else
            QTest::mouseClick(Button1, Qt::LeftButton);
    }
    // Works only in the editing state: a disabled QAction ignores trigger(), and Button2 is hidden
    // when no ROM is open. Open() has the opposite precondition.
    void Close()
    {
        if (ViaMenu())
            CloseROM1->trigger();
        else
            QTest::mouseClick(Button2, Qt::LeftButton);
    }
};

TEST_P(WindowStateTest, StartOpenAndCloseFollowTheStateTable)
{
    // Fatal on null, because the next line dereferences the handle. A widget has a window handle
    // only once its native window exists.
    ASSERT_NE(Form->windowHandle(), nullptr);
    EXPECT_EQ(Form->windowHandle()->title(), QStringLiteral("Quillmarch Font Editor"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Quillmarch Font Editor")) << "caption of message boxes";
    EXPECT_EQ(Label1->text(), QStringLiteral("Cursor Position:"));
    // Run at the start, after the open and after the close, to show that neither command moves the
    // selector or the italic box from its starting value.
    auto expectSelectorAndItalic = [this] {
        EXPECT_EQ(FontSetCombobox->currentIndex(), 0);
        EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Main"));
        EXPECT_TRUE(CheckBox1->isChecked());
    };

    ExpectState(false);
    expectSelectorAndItalic();

    Open();
    ASSERT_EQ(Dialogs->Requests.size(), 1u);
    EXPECT_EQ(Dialogs->Requests[0].Name, QStringLiteral("OpenDialog1"));
    EXPECT_TRUE(Dialogs->Requests[0].Filter.isEmpty());
    EXPECT_TRUE(Form->Document().Fonts().Loaded());
    ExpectState(true);
    expectSelectorAndItalic();

    Close();
    ExpectState(false);
    expectSelectorAndItalic();
    EXPECT_TRUE(Form->Document().Fonts().Loaded()) << "Close ROM clears nothing";
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
}

// The generator turns the bool into a readable suffix, so a failure says whether the button or the
// menu path broke.
INSTANTIATE_TEST_SUITE_P(ButtonOrMenu, WindowStateTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Menu" : "Button"; });

// ---- Open ROM -------------------------------------------------------------------

TEST_F(WindowTest, OpenDecodesBothSetsAndStartsOnMainAtColumnZero)
{
    OpenGoodRom();
    ExpectState(true);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    EXPECT_TRUE(Dialogs->Errors.isEmpty());

    int checked = 0;
    // Each decoded pixel is compared with the colour of the nibble read straight from the ROM
    // bytes, so the expected value does not depend on the editor's own decoding. The width is
    // asserted first, which keeps x within the layout's range.
    for (FontSet set : AllFontSets) {
        const TBitmap32& bitmap = Form->Document().Fonts().FontBitmap(set);
        ASSERT_EQ(bitmap.Width(), FontSetLayout(set).Width);
        for (int y = 0; y < FontHeight; ++y)
            for (int x = 0; x < bitmap.Width(); ++x, ++checked)
                ASSERT_EQ(bitmap.Pixel(x, y), GetColor(FontNibble(RomBytes, *Release, set, x, y)))
                    << "set " << int(set) << " pixel (" << x << ", " << y << ")";
    }
    // Proves that the loops really ran: 760 columns by 7 rows is 5320 pixels. With a layout width
    // of 0 the comparisons above would pass without checking anything.
    EXPECT_EQ(checked, (392 + 368) * 7);

    EXPECT_EQ(Form->Document().ActiveFontSet(), FontSet::Main);
    EXPECT_EQ(Form->Document().CurPos(), 0);
    EXPECT_EQ(ScrollBar1->value(), 0);
    // The maximum is 10 less than the strip width checked next, 383 - 10 = 373. The upright view
    // keeps the same distance with 382 and 372.
    EXPECT_EQ(ScrollBar1->maximum(), 373);  // Main, italic view
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 383);
    EXPECT_FALSE(Form->Document().Modified());
    ExpectOverviewMatchesState();
    ExpectEditBoxMatchesState();
}

TEST_F(WindowTest, CancelledOpenDialogChangesNothing)
{
    const TEditorSnapshot before = Snapshot();
    // An empty optional stands for the user cancelling the dialog.
    Dialogs->OpenAnswers.push_back(std::nullopt);
    QTest::mouseClick(Button1, Qt::LeftButton);

    // Shows that the click did reach the dialog. Without this, a click that did nothing at all
    // would also pass the checks for an unchanged editor.
    EXPECT_EQ(Dialogs->Requests.size(), 1u);
    ExpectState(false);
    ExpectSameEditor(before, Snapshot());
    EXPECT_FALSE(Form->Document().Fonts().Loaded());
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
}

// A refused file leaves the window in the no-ROM state with the fonts of
// the last good file.
struct TRefusedOpen {
    // Serves both as the test's suffix and as the key by which MakeFile picks the file to build,
    // so a new case needs a branch there. GoogleTest accepts only unique names made of letters,
    // digits and underscores.
    const char* Name;
    bool WrongRom;  // "Wrong ROM!" through ShowMessage; otherwise an error
    const char* ErrorStart;  // the error's start, or the whole "Wrong ROM!" message
};
// GoogleTest finds this by argument lookup and prints the name. Otherwise it would dump the
// struct's raw bytes, pointers included.
void PrintTo(const TRefusedOpen& c, std::ostream* os) { *os << c.Name; }

class RefusedOpenTest : public WindowTest, public ::testing::WithParamInterface<TRefusedOpen> {
protected:
    // Builds the file inside the running test, since it needs the test's temporary folder. It
    // returns the path to open, which for the missing file is a path where nothing was created.
    QString MakeFile()
    {
        // Held as std::string so that the comparisons below compare text and not pointers.
        const std::string name = GetParam().Name;
        if (name == "WrongSerial") {
            // The G release's serial with its last byte not a blank.
            std::vector<std::uint8_t> rom = MakeRom(ReleaseG(), DefaultRomSize, 5);
            // 0x21 is "!", which is why the expected message ends its serial with 21 in hex and
            // with "!" in the quoted text.
            rom[SerialOffset + SerialLength - 1] = 0x21;
            return WriteTempFile(QStringLiteral("wrong.rom"), rom);
        }
        if (name == "EmptyFile")
            return WriteTempFile(QStringLiteral("empty.rom"), {});
        // The cut comes 100 bytes after the start of the Yellow font, whose 368 by 7 pixels of
        // four bits each need more than that. The serial is still accepted, so this case expects
        // an error and not "Wrong ROM!".
        if (name == "TooShortForFonts")
            return WriteTempFile(QStringLiteral("short.rom"),
                                 MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset + 100), 6));
        if (name == "Missing")
            return TempPath(QStringLiteral("no-such.rom"));
        if (name == "Folder") {
            QDir(TempDir.path()).mkdir(QStringLiteral("folder.rom"));
            return TempPath(QStringLiteral("folder.rom"));
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty path is returned.
        ADD_FAILURE() << "unknown case " << name;
        return {};
    }
};

TEST_P(RefusedOpenTest, StaysInNoRomStateWithTheFontsOfTheLastGoodFile)
{
    OpenGoodRom();
    // Leave Yellow selected: a refused open must not touch the selector.
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    // A precondition: if the key press had not selected Yellow, the selector checks at the end
    // would prove nothing.
    ASSERT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
    CloseRom();
    // Taken after the close, so both snapshots are of the no-ROM state and any difference comes
    // from the refused open alone.
    const TEditorSnapshot before = Snapshot();

    OpenRom(MakeFile());

    ExpectState(false);
    // All or nothing: the document of the last good file is kept whole,
    // its image and offsets included.
    const TEditorSnapshot after = Snapshot();
    EXPECT_TRUE(before.MainFont == after.MainFont);
    EXPECT_TRUE(before.YellowFont == after.YellowFont);
    EXPECT_TRUE(before.WorkStrip == after.WorkStrip);
    EXPECT_TRUE(before.RomImage == after.RomImage);
    EXPECT_EQ(Form->Document().Fonts().FontOffset(FontSet::Main), Release->MainFontOffset);
    EXPECT_EQ(after.SelectorIndex, 1);
    EXPECT_EQ(after.ActiveFontSet, 1);
    // A refusal is reported through one channel only, so each branch also checks that the other
    // list is empty. The message is compared as a whole list, which allows exactly one entry,
    // while an error needs to match only at its start.
    if (GetParam().WrongRom) {
        EXPECT_EQ(Dialogs->Messages, QStringList{QString::fromLatin1(GetParam().ErrorStart)});
        EXPECT_TRUE(Dialogs->Errors.isEmpty());
    } else {
        EXPECT_TRUE(Dialogs->Messages.isEmpty());
        // Fatal, because the next line indexes the list.
        ASSERT_EQ(Dialogs->Errors.size(), 1);
        EXPECT_TRUE(Dialogs->Errors[0].startsWith(QString::fromLatin1(GetParam().ErrorStart)))
            << Dialogs->Errors[0].toStdString();
    }
}

// The first text can be checked by hand: 47 2D 34 31 33 32 21 is "G-4132!" in ASCII. File names in
// these messages must match the ones MakeFile writes.
INSTANTIATE_TEST_SUITE_P(Files, RefusedOpenTest,
                         ::testing::Values(TRefusedOpen{"WrongSerial", true,
                                                        "Wrong ROM!\nwrong.rom: 524288 bytes, serial 472D3431333221 "
                                                        "(\"G-4132!\")"},
                                           TRefusedOpen{"EmptyFile", true,
                                                        "Wrong ROM!\nempty.rom: 0 bytes, too short to hold a serial"},
                                           TRefusedOpen{"TooShortForFonts", false, "The file is recognised"},
                                           TRefusedOpen{"Missing", false, "Cannot open file"},
                                           TRefusedOpen{"Folder", false, "Cannot open file"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WindowTest, ReopenAfterChoosingYellowShowsMain)
{
    OpenGoodRom();
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    ASSERT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    ASSERT_EQ(Form->Document().ActiveFontSet(), FontSet::Yellow);
    // Closing first is required, as Open ROM is disabled while a file is being edited.
    CloseRom();
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow")) << "Close ROM keeps the selector";

    OpenGoodRom();
    ExpectState(true);
    EXPECT_EQ(FontSetCombobox->currentIndex(), 0);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Main"));
    EXPECT_EQ(Form->Document().ActiveFontSet(), FontSet::Main);
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 383);
    // The background colour belongs to the font set, so it must go back to Main's together with
    // the selector, the strip and the scroll range.
    EXPECT_EQ(Form->Document().StripBackColor(), FontSetLayout(FontSet::Main).BackColor);
    EXPECT_EQ(ScrollBar1->maximum(), 373);
}

TEST_F(WindowTest, ReopenKeepsTheUprightView)
{
    OpenGoodRom();
    ToggleItalic();
    ASSERT_FALSE(CheckBox1->isChecked());
    CloseRom();
    OpenGoodRom();

    ExpectState(true);
    EXPECT_FALSE(CheckBox1->isChecked());
    EXPECT_FALSE(Form->Document().ItalicMode());
    // One column less than the 383 of the italic view, and the scroll range shrinks by one with
    // it. The reopened file must be laid out for the view that was kept, not for the default one.
    EXPECT_EQ(Form->Document().WorkStrip().Width(), 382);
    EXPECT_EQ(ScrollBar1->maximum(), 372);
    // Upright: strip column x is font column x + 7 in every row.
    for (int y = 0; y < FontHeight; ++y)
        EXPECT_EQ(Form->Document().WorkStrip().Pixel(0, y), Form->Document().Fonts().FontBitmap(FontSet::Main).Pixel(7, y)) << "row " << y;
}

// ---- Save ROM -------------------------------------------------------------------

struct TUneditedSave {
    const char* Name;
    // A pointer to the function that returns the release. It is called in the test body, so the
    // parameter table holds only an address when the tests are registered.
    const TRelease& (*Release)();
    TFontFill Fill;
};
void PrintTo(const TUneditedSave& c, std::ostream* os) { *os << c.Name; }

class UneditedSaveTest : public WindowTest, public ::testing::WithParamInterface<TUneditedSave> {};

TEST_P(UneditedSaveTest, WritesTheOpenedFileByteForByte)
{
    const std::vector<std::uint8_t> rom = MakeRom(GetParam().Release(), DefaultRomSize, 77, GetParam().Fill);
    const QString opened = WriteTempFile(QStringLiteral("in.rom"), rom);
    OpenRom(opened);
    ASSERT_TRUE(Form->Document().Fonts().Loaded());

    const QString saved = TempPath(QStringLiteral("out.rom"));
    SaveRomAs(saved);

    // Request 0 is the open dialog and request 1 the save dialog, so the count is asserted before
    // index 1 is used.
    ASSERT_EQ(Dialogs->Requests.size(), 2u);
    EXPECT_EQ(Dialogs->Requests[1].Name, QStringLiteral("SaveDialog1"));
    EXPECT_TRUE(Dialogs->Requests[1].Save);
    EXPECT_TRUE(Dialogs->Requests[1].DefaultSuffix.isEmpty());
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    EXPECT_TRUE(ReadFile(saved) == rom);
    // Saving under another name must leave the file that was opened as it was.
    EXPECT_TRUE(ReadFile(opened) == rom);
    ExpectState(true);
}

INSTANTIATE_TEST_SUITE_P(Releases, UneditedSaveTest,
                         ::testing::Values(TUneditedSave{"MkPaletteCodes", &ReleaseMK, TFontFill::PaletteCodes},
                                           TUneditedSave{"GAllCodes", &ReleaseG, TFontFill::AllCodes}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WindowTest, SaveOverTheOpenedFileReplacesIt)
{
    OpenGoodRom();
    ToggleItalic();  // upright: strip column x is font column x + 7
    // Picks a code that differs from the one already in the pixel: 7 if it holds 3, otherwise 3.
    // Painting the same code would leave the file unchanged, and the test could not tell a save
    // from no save.
    const int code = FontNibble(RomBytes, *Release, FontSet::Main, 7 + 4, 2) == 3 ? 7 : 3;
    PickPen(code == 3 ? 2 : 5);  // Panel3 is code 3, Panel6 code 7
    // Strip column 4 is font column 4 + 7 = 11 in the upright view, hence the 11 in the expected
    // pixel below. In the italic view this sum could not be relied on.
    PaintCell(4, 2);

    SaveRomAs(RomPath);

    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    const std::vector<std::uint8_t> expected = WithFontPixels(RomBytes, *Release, {{FontSet::Main, 11, 2, code}});
    // Guards the test itself: if the expected bytes equalled the original ones, the comparison
    // below would pass even when nothing had been written.
    ASSERT_FALSE(expected == RomBytes);
    EXPECT_TRUE(ReadFile(RomPath) == expected);
    EXPECT_FALSE(Form->Document().Modified()) << "Save ROM saves the document";
}

// A copier's interleaved dump opens, and is saved as the same kind of file:
// its header as it was, the image interleaved, the checksum made right.
TEST_F(WindowTest, InterleavedDumpOpensAndSavesInItsOwnLayout)
{
    std::vector<std::uint8_t> plain = RomBytes;
    // The plain image gets a correct checksum before it is turned into a dump, so the dump starts
    // out consistent and only the edit makes a new checksum necessary.
    SetHeaderChecksum(plain, true);
    const std::vector<std::uint8_t> dump = MakeCopierDump(plain, 99);
    const QString path = WriteTempFile(QStringLiteral("dump.smd"), dump);
    OpenRom(path);
    ASSERT_TRUE(Form->Document().Editing()) << Dialogs->Messages.join(QLatin1Char(' ')).toStdString();
    TFontData fromPlain;
    // The same image is also loaded without the dump layout and serves as the reference. Equal
    // Main bitmaps show that the interleaving was undone before the font was decoded.
    ASSERT_EQ(LoadFontFromImage(fromPlain, plain).Outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(Form->Document().Fonts().FontBitmap(FontSet::Main) == fromPlain.FontBitmap(FontSet::Main));

    ToggleItalic();  // upright: strip column x is font column x + 7
    const int code = FontNibble(plain, *Release, FontSet::Main, 7 + 4, 2) == 3 ? 7 : 3;
    PickPen(code == 3 ? 2 : 5);  // Panel3 is code 3, Panel6 code 7
    PaintCell(4, 2);
    const QString out = TempPath(QStringLiteral("saved.smd"));
    SaveRomAs(out);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QLatin1Char(' ')).toStdString();

    const std::vector<std::uint8_t> saved = ReadFile(out);
    // Checked before the header comparison, which reads 512 bytes from the saved data and relies
    // on it being as long as the dump.
    ASSERT_EQ(saved.size(), dump.size());
    EXPECT_TRUE(std::equal(dump.begin(), dump.begin() + 512, saved.begin())) << "the copier header changed";
    std::vector<std::uint8_t> expected = WithFontPixels(plain, *Release, {{FontSet::Main, 11, 2, code}});
    // Has to follow the pixel change, because the checksum covers the edited image. Setting it
    // earlier would leave the old sum in the expected bytes.
    SetHeaderChecksum(expected, true);
    // The saved file is converted back to plain order first, so a wrong interleaving and a wrong
    // checksum both show up as a difference.
    EXPECT_TRUE(UndumpCopierDump(saved) == expected);
}

// A save that cannot be written reports it and writes nothing.
TEST_F(WindowTest, SaveThatCannotBeWrittenShowsAnErrorAndWritesNothing)
{
    OpenGoodRom();
    PickPen(1);
    // Leaves an unsaved edit in the document, so the check that the opened file still equals
    // RomBytes would notice an edit written to the wrong place.
    PaintCell(3, 4);

    // A regular file used as if it were a folder: no file can be created at a path below it. Its
    // three bytes are compared afterwards to show that it was not replaced.
    const QString blocker = WriteTempFile(QStringLiteral("blocker"), {1, 2, 3});
    QDir(TempDir.path()).mkdir(QStringLiteral("a-folder"));
    struct Case {
        const char* Name;
        QString Target;
    };
    const Case cases[] = {
        {"folder is a regular file", blocker + QStringLiteral("/out.rom")},
        {"target is a folder", TempPath(QStringLiteral("a-folder"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, so the count of 1 refers to this save and not to the sum of all
        // of them.
        Dialogs->Errors.clear();
        SaveRomAs(c.Target);
        ASSERT_EQ(Dialogs->Errors.size(), 1);
        EXPECT_TRUE(Dialogs->Errors[0].startsWith(QStringLiteral("Cannot create file"))) << Dialogs->Errors[0].toStdString();
        // A failed save must not close the file; the user can still choose another target.
        ExpectState(true);
    }
    EXPECT_TRUE(ReadFile(blocker) == (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(QFileInfo(TempPath(QStringLiteral("a-folder"))).isDir());
    // An empty folder shows that no partly written file was left inside it.
    EXPECT_TRUE(QDir(TempPath(QStringLiteral("a-folder"))).isEmpty());
    EXPECT_TRUE(ReadFile(RomPath) == RomBytes);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

// ---- Palette and About ------------------------------------------------------------

TEST_F(WindowTest, PalettePanelSetsThePenColor)
{
    OpenGoodRom();
    ASSERT_EQ(Form->Tool().PenColor(), 0u);
    struct Case {
        // Zero-based, as PickPen and Panels expect, so the trace message adds 1 to get the panel's
        // name.
        int Panel;  // index 0..9 for Panel1..Panel10
        TColor32 Expected;
    };
    const Case cases[] = {
        {1, Color32(0, 0, 0, 255)},   // Panel2: opaque black, unlike the initial 0
        {8, GetColor(0xC)},           // Panel9
        {0, Color32(0, 0, 255, 255)}, // Panel1
        {9, GetColor(0xF)},           // Panel10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Panel" + std::to_string(c.Panel + 1));
        const TEditorSnapshot before = Snapshot();
        PickPen(c.Panel);
        EXPECT_EQ(Form->Tool().PenColor(), c.Expected);
        // The panels stand side by side, 50 pixels apart: index 9 starts at 9 * 50 = 450 and ends
        // at 500, the width that ExpectState checks for Panel11.
        EXPECT_EQ(Panels[std::size_t(c.Panel)]->geometry(), QRect(c.Panel * 50, 356, 50, 50));
        TEditorSnapshot after = Snapshot();
        // The pen colour is the one value allowed to change. Once it is copied over, the full
        // comparison fails on any other difference in the snapshot.
        after.PenColor = before.PenColor;
        ExpectSameEditor(before, after);
    }
}

TEST_F(WindowTest, AboutShowsTheSameAboutBoxModally)
{
    // Triggered twice in order to compare the two dialogs. Equal pointers below show that the box
    // is reused and not created anew for each call.
    About1->trigger();
    About1->trigger();
    ASSERT_EQ(Dialogs->ModalDialogs.size(), 2u);
    QDialog* about = Dialogs->ModalDialogs[0];
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about, Dialogs->ModalDialogs[1]);
    EXPECT_EQ(about, Form->AboutBox());
    EXPECT_EQ(about->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
    // The box must not be left open after the command, and the window behind it stays in the
    // no-ROM state.
    EXPECT_FALSE(about->isVisible());
    ExpectState(false);
}

} // namespace
