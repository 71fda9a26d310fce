// The document as the windows show it: one history for strokes and map
// edits whichever window made them, the Edit menu naming the step, Save ROM
// saving the maps beside the name it saves under, a map that could not be
// read never replaced unasked, tool windows that follow Close ROM and the
// next open, the map table keeping the glyph being edited, and the edit box
// following the pen at once.
#include "AppFixture.h"
#include "support/FileBytes.h"

#include "GlyphMapWindow.h"
#include "PaintBox32.h"
#include "TextPreviewWindow.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "text/GlyphMap.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

namespace {

class DocumentWindow : public AppFixture {
protected:
    void SetUp() override
    {
        QSettings().clear();
        AppFixture::SetUp();
    }

    template <class T>
    static T* Find(QWidget* window, const char* name)
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* Action(const char* name) const { return Form->findChild<QAction*>(QString::fromLatin1(name)); }
    TGlyphMapWindow* OpenGlyphMap()
    {
        Action("GlyphMap1")->trigger();
        return Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    }
    TTextPreviewWindow* OpenPreview()
    {
        Action("TextPreview1")->trigger();
        return Form->findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
    }
    TColor32 FontPixel(FontSet set, int column, int row) const
    {
        return Form->Document().Pixels(set).Pixel(column, row);
    }
};

// A stroke in the main window, then a glyph added in the Glyph Map window:
// Ctrl+Z in the main window takes back the map edit first, then the
// stroke; the tool window's Redo brings both back in order.
TEST_F(DocumentWindow, OneHistoryTakesBackMapEditsAndStrokesFromEitherWindow)
{
    OpenGoodRom();
    // Upright row 6 shows font column 7 + cell column.
    ToggleItalic();
    const int panel = PanelNotIn({FontPixel(FontSet::Main, 9, 6)});
    const TColor32 before = FontPixel(FontSet::Main, 9, 6);
    PickPen(panel);
    PaintCell(2, 6);
    ASSERT_EQ(FontPixel(FontSet::Main, 9, 6), Palette[std::size_t(panel)].Color);

    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(Find<QPushButton>(window, "AddGlyphButton"), Qt::LeftButton);
    ASSERT_NE(Form->Document().Map(FontSet::Main), nullptr);
    EXPECT_TRUE(Form->Document().Map(FontSet::Main)->Contains(U'!'));
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    EXPECT_EQ(table->rowCount(), 1);

    ActivateForKeys();
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().Map(FontSet::Main), nullptr) << "the map edit was the last step";
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(FontPixel(FontSet::Main, 9, 6), Palette[std::size_t(panel)].Color);
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FontPixel(FontSet::Main, 9, 6), before);
    EXPECT_FALSE(Form->isWindowModified());

    auto* redo = Find<QPushButton>(window, "RedoMapButton");
    ASSERT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(FontPixel(FontSet::Main, 9, 6), Palette[std::size_t(panel)].Color);
    EXPECT_EQ(Form->Document().Map(FontSet::Main), nullptr);
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_TRUE(Form->Document().Map(FontSet::Main)->Contains(U'!'));
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(Form->isWindowModified());
}

// The Edit menu names the step Undo and Redo would take, and greys them out
// when there is none.
TEST_F(DocumentWindow, EditMenuNamesTheStepAndGreysOutWhenThereIsNone)
{
    OpenGoodRom();
    QAction* undo = Action("UndoKeys");
    QAction* redo = Action("RedoKeys");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));

    PickPen(PanelNotIn({Form->Document().WorkStrip().Pixel(3, 4)}));
    PaintCell(3, 4);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Paint"));

    Form->Document().SetGlyph(FontSet::Main, TGlyph{U'é', 20, 4, 5, 0});
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Add Glyph 'é'"));
    Form->Document().SetGlyph(FontSet::Main, TGlyph{U'é', 20, 5, 6, 0});
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Edit Glyph 'é'"));

    undo->trigger();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Add Glyph 'é'"));
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Edit Glyph 'é'"));
    EXPECT_TRUE(redo->isEnabled());
    undo->trigger();
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Paint"));

    // A new open starts a new history.
    Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Discard);
    CloseRom();
    OpenGoodRom();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

// Save ROM under a new name writes the ROM and both maps there; the name
// becomes the document's file: the title and the next save's proposal
// follow it, and reopening it brings the maps back.
TEST_F(DocumentWindow, SaveUnderANewNameWritesTheMapsThereAndTheDocumentFollows)
{
    OpenGoodRom();
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("game.rom")));
    Form->Document().SetGlyph(FontSet::Main, TGlyph{U'A', 7, 3, 4, 0});
    Form->Document().SetGlyph(FontSet::Yellow, TGlyph{U'b', 10, 2, 3, 0});
    const QString saved = TempPath(QStringLiteral("translated.rom"));
    SaveRomAs(saved);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("translated.main.fnt"))));
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("translated.main.png"))));
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("translated.yellow.fnt"))));
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("translated.yellow.png"))));
    EXPECT_FALSE(QFile::exists(DefaultGlyphMapPath(RomPath, FontSet::Main))) << "the old name is left alone";
    EXPECT_FALSE(Form->isWindowModified());
    EXPECT_EQ(Form->Document().RomPath(), saved);
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("translated.rom"))) << Form->windowTitle().toStdString();

    // The next save proposes the new name.
    Dialogs->Requests.clear();
    SaveRomAs(std::nullopt);
    ASSERT_FALSE(Dialogs->Requests.empty());
    EXPECT_EQ(Dialogs->Requests.back().StartFile, saved);

    CloseRom();
    OpenRom(saved);
    ASSERT_NE(Form->Document().Map(FontSet::Main), nullptr);
    EXPECT_EQ(*Form->Document().Map(FontSet::Main)->Find(U'A'), (TGlyph{U'A', 7, 3, 4, 0}));
    ASSERT_NE(Form->Document().Map(FontSet::Yellow), nullptr);
    EXPECT_NE(Form->Document().Map(FontSet::Yellow)->Find(U'b'), nullptr);
}

// A map beside the ROM that cannot be read: the set has no map and the
// Glyph Map window says which file and why. A save leaves the file as it is
// while the set has no map; once the user made one, the save asks, and Keep
// leaves the file while Replace writes the new map over it.
TEST_F(DocumentWindow, AMapThatCouldNotBeReadIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString mapFile = DefaultGlyphMapPath(RomPath, FontSet::Main);
    const QByteArray damaged = "info face=\"Main\"\nchar id=65 x=7 width=-2 xadvance=3\n";
    WriteFileBytes(mapFile, damaged);
    OpenGoodRom();
    ASSERT_EQ(Form->Document().Map(FontSet::Main), nullptr);
    ASSERT_TRUE(Form->Document().UnreadMap(FontSet::Main).has_value());
    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    const QString status = Find<QLabel>(window, "GlyphMapStatus")->text();
    EXPECT_TRUE(status.contains(mapFile + QStringLiteral(":2:"))) << status.toStdString();

    // Painting alone: nothing is asked and the file stays.
    PickPen(PanelNotIn({Form->Document().WorkStrip().Pixel(1, 6)}));
    PaintCell(1, 6);
    SaveRomAs(RomPath);
    EXPECT_TRUE(Dialogs->ReplaceQuestions.isEmpty());
    EXPECT_EQ(ReadFileBytes(mapFile), damaged);

    // A map made for Main: Keep writes the ROM and leaves the file.
    Form->Document().SetGlyph(FontSet::Main, TGlyph{U'A', 7, 3, 4, 0});
    Dialogs->ReplaceAnswers.push_back(TReplaceAnswer::Keep);
    SaveRomAs(RomPath);
    ASSERT_EQ(Dialogs->ReplaceQuestions.size(), 1);
    EXPECT_EQ(Dialogs->ReplaceQuestions.front(),
              QStringLiteral("The glyph map %1 could not be read when the ROM was opened. Replace it?")
                  .arg(QDir::toNativeSeparators(mapFile)));
    EXPECT_EQ(ReadFileBytes(mapFile), damaged);
    EXPECT_FALSE(Form->isWindowModified()) << "the ROM was saved";

    // Replace writes the map; the next open reads it.
    Form->Document().SetGlyph(FontSet::Main, TGlyph{U'B', 11, 2, 3, 0});
    Dialogs->ReplaceAnswers.push_back(TReplaceAnswer::Replace);
    SaveRomAs(RomPath);
    EXPECT_EQ(Dialogs->ReplaceQuestions.size(), 2);
    EXPECT_NE(ReadFileBytes(mapFile), damaged);
    CloseRom();
    OpenGoodRom();
    ASSERT_NE(Form->Document().Map(FontSet::Main), nullptr);
    EXPECT_NE(Form->Document().Map(FontSet::Main)->Find(U'B'), nullptr);
    EXPECT_FALSE(Form->Document().UnreadMap(FontSet::Main).has_value());
}

// After Close ROM both tool windows are empty and greyed out (the preview
// keeps its text); the next open fills them with the new document.
TEST_F(DocumentWindow, ToolWindowsEmptyAtCloseAndFillAtTheNextOpen)
{
    OpenGoodRom();
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 7, 3, 4, 0});
    Form->Document().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    TGlyphMapWindow* window = OpenGlyphMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(preview, nullptr);
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    auto* text = Find<QPlainTextEdit>(preview, "PreviewText");
    text->setPlainText(QStringLiteral("AAA"));
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_EQ(preview->Picture()->LineWidths().size(), 1u);

    Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Discard);
    CloseRom();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(table->isEnabled());
    for (const char* name : {"AddGlyphButton", "DetectButton", "LoadMapButton", "SaveMapAsButton", "UndoMapButton"})
        EXPECT_FALSE(Find<QPushButton>(window, name)->isEnabled()) << name;
    EXPECT_TRUE(preview->Picture()->LineWidths().empty());
    EXPECT_FALSE(Find<QPushButton>(preview, "CopyPictureButton")->isEnabled());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("AAA")) << "the typed text stays";

    // The map was a change not saved: the ROM beside it has none.
    OpenGoodRom();
    EXPECT_TRUE(table->isEnabled());
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(Find<QPushButton>(window, "DetectButton")->isEnabled());
    Form->Document().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(preview->Picture()->LineWidths().size(), 1u);
}

// An edit that sorts the table again keeps the edited glyph current, in the
// edited column, and does not move the edit window.
TEST_F(DocumentWindow, TableEditThatReSortsKeepsTheEditedGlyphCurrent)
{
    OpenGoodRom();
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 7, 3, 4, 0});
    map.SetGlyph({U'B', 11, 2, 3, 0});
    map.SetGlyph({U'C', 14, 2, 3, 0});
    Form->Document().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    table->setCurrentCell(0, TGlyphMapWindow::XColumn);  // the user chooses A's row
    ScrollTo(20);

    // A moves behind C: strip order is now B, C, A.
    table->item(0, TGlyphMapWindow::XColumn)->setText(QStringLiteral("40"));
    EXPECT_EQ(table->item(2, TGlyphMapWindow::CharColumn)->text(), QStringLiteral("A"));
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(table->currentColumn(), int(TGlyphMapWindow::XColumn));
    EXPECT_EQ(Form->Document().CurPos(), 20) << "editing a cell does not move the edit window";

    // Choosing a row does.
    table->selectRow(0);
    EXPECT_EQ(Form->Document().CurPos(), 11 - 7);
}

// The pen's preview under the pointer follows a new pen at once.
TEST_F(DocumentWindow, ANewPenRedrawsThePreviewUnderThePointer)
{
    OpenGoodRom();
    const QPoint centre = CellCentre(4, 3);
    MoveOverEditBox(centre);
    ActivateForKeys();
    EditPaintBox->setFocus();
    for (int panel : {2, 7}) {
        Type(Qt::Key_1 + panel);
        EXPECT_EQ(EditPaintBox->Buffer().Pixel(centre.x(), centre.y()), Palette[std::size_t(panel)].Color) << panel;
    }
    EXPECT_FALSE(Form->isWindowModified()) << "a preview paints nothing";
}

} // namespace
