/*
 * Runs a real main window under test: it writes a generated ROM to a temporary directory, sends
 * mouse and key events to the window's controls and compares what is shown with pictures computed
 * apart. File dialogs are replaced by a scripted object that the window owns, so an answer has to
 * be queued before the click that asks for it. The expected pictures are built from the state of
 * the document and the tool, then compared with the paint boxes' buffers. A snapshot gathers that
 * state, so that a test can check that an action left the editor unchanged.
 */
#include "AppFixture.h"

#include "ColorPanel.h"
#include "PaintBox32.h"
#include "editor/EditorState.h"
#include "support/RomFactory.h"
#include "support/ViewOracle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

// ---- Helpers ------------------------------------------------------------------

void ExpectSameEditor(const TEditorSnapshot& before, const TEditorSnapshot& after)
{
    // EXPECT, not ASSERT, so one run reports every part that differs. The large values are
    // compared inside EXPECT_TRUE, which keeps their contents out of the failure message.
    EXPECT_TRUE(before.MainFont == after.MainFont) << "MainFontBitmap changed";
    EXPECT_TRUE(before.YellowFont == after.YellowFont) << "YellowFontBitmap changed";
    EXPECT_TRUE(before.WorkStrip == after.WorkStrip) << "WorkStrip changed";
    EXPECT_TRUE(before.RomImage == after.RomImage) << "RomImage changed";
    EXPECT_EQ(before.CurPos, after.CurPos);
    EXPECT_EQ(before.ActiveFontSet, after.ActiveFontSet);
    EXPECT_EQ(before.Modified, after.Modified);
    EXPECT_EQ(before.ItalicMode, after.ItalicMode);
    EXPECT_EQ(before.PenColor, after.PenColor);
    EXPECT_EQ(before.SelectorIndex, after.SelectorIndex);
    EXPECT_EQ(before.SelectorText, after.SelectorText);
    EXPECT_EQ(before.ScrollValue, after.ScrollValue);
    EXPECT_EQ(before.ScrollMax, after.ScrollMax);
}

// Works on its own copy of the ROM, so the caller's bytes stay as they were. Pixels are set in
// order: of two at the same place, the later one stands.
std::vector<std::uint8_t> WithFontPixels(std::vector<std::uint8_t> rom, const TRelease& release,
                                         const std::vector<TFontPixel>& pixels)
{
    for (const TFontPixel& p : pixels)
        SetFontNibble(rom, release, p.Set, p.Column, p.Row, p.Code);
    return rom;
}

// ---- Fixture ------------------------------------------------------------------

void AppFixture::SetUp()
{
    ASSERT_TRUE(TempDir.isValid());
    Release = &ReleaseMK();
    RomBytes = MakeRom(*Release, DefaultRomSize, 20240611u);
    RomPath = WriteTempFile(QStringLiteral("game.rom"), RomBytes);
    // Park the pointer away from where the window appears, so that the
    // first move of a test always reaches the window as a move.
    QCursor::setPos(0, 0);
    // A failed ASSERT leaves only the function it stands in; this wrapper makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(CreateWindow());
}

void AppFixture::TearDown()
{
    // TearDown also runs after a SetUp that failed, when Form may still be null; reset() accepts
    // that.
    Form.reset();
    Dialogs = nullptr;
}

void AppFixture::CreateWindow()
{
    // Destroys an earlier window before the next is built; assigning to Form alone would have both
    // alive for a while.
    Form.reset();
    auto seam = std::make_unique<TScriptedDialogs>();
    // Taken before the move below, which leaves `seam` null. The pointer does not own the object.
    Dialogs = seam.get();
    Form = std::make_unique<TMainForm>(std::move(seam));
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));

    // Looked up for each new window, as the controls of an earlier one died with it.
    const QString missing = FindWindowControls(*Form, *this);
    ASSERT_TRUE(missing.isEmpty()) << "controls not found: " << missing.toStdString();
}

QString AppFixture::TempPath(const QString& name) const
{
    return TempDir.filePath(name);
}

QString AppFixture::WriteTempFile(const QString& name, const std::vector<std::uint8_t>& bytes) const
{
    const QString path = TempPath(name);
    WriteBytes(path.toStdString(), bytes);
    return path;
}

void AppFixture::OpenRom(const QString& path)
{
    // Queued first, because mouseClick returns only after the click has been handled.
    Dialogs->OpenAnswers.push_back(path);
    QTest::mouseClick(Button1, Qt::LeftButton);
}

void AppFixture::CloseRom()
{
    QTest::mouseClick(Button2, Qt::LeftButton);
}

void AppFixture::SaveRomAs(const std::optional<QString>& path)
{
    Dialogs->SaveAnswers.push_back(path);
    QTest::mouseClick(Button3, Qt::LeftButton);
}

void AppFixture::PickPen(int panelIndex)
{
    QTest::mouseClick(Panels[std::size_t(panelIndex)], Qt::LeftButton);
}

void AppFixture::ToggleItalic()
{
    QTest::mouseClick(CheckBox1, Qt::LeftButton);
}

void AppFixture::ScrollTo(int position)
{
    // setValue clamps to the bar's range, so a position outside it fails the check below instead
    // of passing unnoticed.
    ScrollBar1->setValue(position);
    ASSERT_EQ(Form->Document().CurPos(), position);
}

void AppFixture::ActivateForKeys()
{
    // Activation is asynchronous, and focusWidget() is null while no window of the application is
    // active.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
}

void AppFixture::Type(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : static_cast<QWidget*>(Form.get()), Qt::Key(key), modifiers);
}

QPoint AppFixture::CellCentre(int column, int row)
{
    // Cells are 50 x 43 pixels: column 2, row 3 gives (125, 150). Row 6 gives y = 279, still
    // inside a box 300 high.
    return {column * 50 + 25, row * 43 + 21};
}

void AppFixture::MoveOverEditBox(QPoint pos)
{
    QTest::mouseMove(EditPaintBox, pos);
}

void AppFixture::MoveAwayFromEditBox()
{
    // Onto the strip overview, above the edit box.
    QTest::mouseMove(FontPaintBox, QPoint(250, 10));
}

void AppFixture::PaintCell(int column, int row)
{
    const QPoint pos = CellCentre(column, row);
    // The pointer arrives before the button goes down, as with a real mouse.
    MoveOverEditBox(pos);
    QTest::mouseClick(EditPaintBox, Qt::LeftButton, {}, pos);
}

TEditorSnapshot AppFixture::Snapshot() const
{
    TEditorSnapshot s;
    s.MainFont = Form->Document().Fonts().FontBitmap(FontSet::Main);
    s.YellowFont = Form->Document().Fonts().FontBitmap(FontSet::Yellow);
    s.WorkStrip = Form->Document().WorkStrip();
    // Copied out, so later changes to the image do not reach the snapshot.
    s.RomImage.assign(Form->Document().Fonts().RomImage().begin(), Form->Document().Fonts().RomImage().end());
    s.CurPos = Form->Document().CurPos();
    s.ActiveFontSet = int(Form->Document().ActiveFontSet());
    s.Modified = Form->Document().Modified();
    s.ItalicMode = Form->Document().ItalicMode();
    s.PenColor = Form->Tool().PenColor();
    s.SelectorIndex = FontSetCombobox->currentIndex();
    s.SelectorText = FontSetCombobox->currentText();
    s.ScrollValue = ScrollBar1->value();
    s.ScrollMax = ScrollBar1->maximum();
    return s;
}

void AppFixture::ExpectOverviewMatchesState()
{
    // The comparison below assumes this size, so another one ends the check here.
    ASSERT_EQ(FontPaintBox->size(), QSize(500, 21));
    const TDocument& ed = Form->Document();
    std::string first;
    const int differences = CountShownDifferences(
        FontPaintBox->Buffer(), ExpectedOverview(ed.WorkStrip(), ed.CurPos(), ed.StripBackColor(), 500, 21), 500, 21, &first);
    EXPECT_EQ(differences, 0) << "overview pixels differ, first at " << first;
}

void AppFixture::ExpectEditBoxMatchesState()
{
    ASSERT_EQ(EditPaintBox->size(), QSize(500, 300));
    const TDocument& ed = Form->Document();
    std::string first;
    TBitmap32 expected = ExpectedMarkedEditBox(ed.WorkStrip(), ed.ItalicMode(), ed.CurPos(), Form->Tool().HoverX(),
                                               Form->Tool().HoverY(), Form->Tool().PenColor(), 500, 300);
    // Added last, over the finished picture, and only while the edit box has the focus.
    if (const auto keyboard = KeyboardShown())
        AddExpectedKeyboardMarks(expected, *keyboard, 500, 300);
    const int differences = CountShownDifferences(EditPaintBox->Buffer(), expected, 500, 300, &first);
    EXPECT_EQ(differences, 0) << "edit box pixels differ, first at " << first;
}

std::optional<TKeyboardCursor> AppFixture::KeyboardShown() const
{
    if (!EditPaintBox->hasFocus())
        return std::nullopt;
    return TKeyboardCursor{Form->Tool().CursorX(), Form->Tool().CursorY()};
}

QString AppFixture::CursorLabel() const
{
    return Label1->text();
}
