// The text tools of the window: glyph maps beside the ROM, the Glyph Map
// window (table edits and their undo, Detect, the row choice moving the edit
// window) and the Text Preview (pixels from the text library, live while
// painting, the width limit, remembered settings).
#include "AppFixture.h"

#include "GlyphMapWindow.h"
#include "PaintBox32.h"
#include "TextPreviewWindow.h"
#include "editor/GlyphMarks.h"
#include "editor/WorkStrip.h"
#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "text/TextRender.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

namespace {

class TextToolsTest : public AppFixture {
protected:
    void SetUp() override
    {
        // Cleared before the base set-up runs, so that it starts from empty settings. The preview
        // remembers its text, scale and limit, so a scale of 3 left by one test would break
        // another that expects the initial 2.
        QSettings().clear();  // the test run's own settings (tests/app/main.cpp)
        AppFixture::SetUp();
    }

    // Call this before opening the ROM, since maps are picked up while it opens. A failed ASSERT
    // leaves only this helper and the calling test goes on, so later checks may fail as well.
    void WriteBeside(const char* name, const char* text)
    {
        QFile file(TempPath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    TGlyphMapWindow* OpenGlyphMap()
    {
        Form->findChild<QAction*>(QStringLiteral("GlyphMap1"))->trigger();
        return Form->findChild<TGlyphMapWindow*>(QStringLiteral("GlyphMapWindow"));
    }
    TTextPreviewWindow* OpenPreview()
    {
        Form->findChild<QAction*>(QStringLiteral("TextPreview1"))->trigger();
        auto* preview = Form->findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
        // Shown on the screen: its paints draw the lines.
        if (preview) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        }
        return preview;
    }
    template <class T>
    static T* Find(QWidget* window, const char* name)
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    TDocument& Maps() { return Form->Document(); }
    // A Main map: A at 7 (3 wide, advance 4), B at 11 (2 wide, advance 3),
    // and the kerning A B = -1.
    void SetMainMap()
    {
        TGlyphMap map(FontSet::Main);
        map.SetGlyph({U'A', 7, 3, 4, 0});
        map.SetGlyph({U'B', 11, 2, 3, 0});
        map.SetKerning(U'A', U'B', -1);
        Maps().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    }
};

TEST_F(TextToolsTest, RefusedMapBesideTheRomIsNamedWithItsLineAndTheRomStillOpens)
{
    WriteBeside("game.main.fnt", "info face=\"Main\"\n\nchar id=65 x=7 width=-2 xadvance=3\n");
    WriteBeside("game.yellow.fnt", "info face=\"Yellow\"\nchar id=65 x=7 width=2 xadvance=3\n");
    OpenGoodRom();
    EXPECT_TRUE(Form->Document().Editing());
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    const QString message = Dialogs->Messages.front();
    EXPECT_TRUE(message.contains(TempPath(QStringLiteral("game.main.fnt")) + QStringLiteral(":3:")))
        << message.toStdString();
    EXPECT_EQ(Maps().Map(FontSet::Main), nullptr);
    ASSERT_NE(Maps().Map(FontSet::Yellow), nullptr);   // the good one is loaded
}

TEST_F(TextToolsTest, NoMapBesideTheRomOpensQuietlyAndThePreviewSaysSo)
{
    OpenGoodRom();
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(Find<QLabel>(preview, "PreviewNotice")->text(),
              QStringLiteral("No glyph map for Main: Font > Glyph Map… detects one."));
    EXPECT_TRUE(preview->Picture()->LineWidths().empty());
}

TEST_F(TextToolsTest, TableEditsAreRefusedWithTheReasonOrMadeAndUndone)
{
    OpenGoodRom();
    SetMainMap();
    Maps().History()->setClean();
    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    auto* status = Find<QLabel>(window, "GlyphMapStatus");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, TGlyphMapWindow::CharColumn)->text(), QStringLiteral("B"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Glyph Map — Main[*]"));
    EXPECT_FALSE(window->isWindowModified());

    // Main is 392 wide: B from 390, 2 wide, would reach 392; 3 wide, past.
    table->item(1, TGlyphMapWindow::WidthColumn)->setText(QStringLiteral("3"));
    table->item(1, TGlyphMapWindow::XColumn)->setText(QStringLiteral("390"));
    EXPECT_TRUE(status->text().contains(QStringLiteral("past"))) << status->text().toStdString();
    EXPECT_EQ(table->item(1, TGlyphMapWindow::XColumn)->text(), QStringLiteral("11"));
    EXPECT_EQ(Maps().Map(FontSet::Main)->Find(U'B')->Width, 3);
    EXPECT_TRUE(window->isWindowModified());

    table->item(1, TGlyphMapWindow::CharColumn)->setText(QStringLiteral("C"));
    EXPECT_FALSE(Maps().Map(FontSet::Main)->Contains(U'B'));
    EXPECT_EQ(*Maps().Map(FontSet::Main)->Find(U'C'), (TGlyph{U'C', 11, 3, 3, 0}));
    table->item(0, TGlyphMapWindow::AdvanceColumn)->setText(QStringLiteral("x"));
    EXPECT_TRUE(status->text().contains(QStringLiteral("whole number")));
    EXPECT_EQ(Maps().Map(FontSet::Main)->Find(U'A')->XAdvance, 4);

    // Ctrl+Z in the tool window undoes the document's steps, here map edits.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table->item(1, TGlyphMapWindow::CharColumn)->text(), QStringLiteral("B"));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table->item(1, TGlyphMapWindow::WidthColumn)->text(), QStringLiteral("2"));
    EXPECT_FALSE(window->isWindowModified());
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Maps().Map(FontSet::Main)->Find(U'B')->Width, 3);

    // Remove and Add, each a step.
    table->setCurrentCell(0, 0);
    QTest::mouseClick(Find<QPushButton>(window, "RemoveGlyphButton"), Qt::LeftButton);
    EXPECT_FALSE(Maps().Map(FontSet::Main)->Contains(U'A'));
    EXPECT_EQ(Maps().Map(FontSet::Main)->Kerning(U'A', U'B'), 0);
    QTest::mouseClick(Find<QPushButton>(window, "UndoMapButton"), Qt::LeftButton);
    EXPECT_EQ(Maps().Map(FontSet::Main)->Kerning(U'A', U'B'), -1);
    EXPECT_TRUE(Form->Document().Modified()) << "the redone width edit is unsaved";
}

TEST_F(TextToolsTest, DetectFillsTheTableFromTheCurrentPixelsAndSaysAMismatch)
{
    OpenGoodRom();
    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    EXPECT_EQ(table->rowCount(), 0);

    TDetectRequest cells{QStringLiteral("AB"), {}};
    cells.Options.Mode = TDetectMode::Cells;
    cells.Options.CellWidth = 4;
    cells.Options.SpaceAdvance = 2;
    Dialogs->DetectAnswers.push_back(cells);
    QTest::mouseClick(Find<QPushButton>(window, "DetectButton"), Qt::LeftButton);
    // Cells from column 7: A 7-10, B 11-14; the added space at 7, advance 2.
    ASSERT_NE(Maps().Map(FontSet::Main), nullptr);
    EXPECT_EQ(*Maps().Map(FontSet::Main)->Find(U'B'), (TGlyph{U'B', 11, 4, 4, 0}));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, TGlyphMapWindow::CharColumn)->text(), QStringLiteral("U+0020"));
    EXPECT_EQ(table->item(2, TGlyphMapWindow::XColumn)->text(), QStringLiteral("11"));
    EXPECT_EQ(Find<QLabel>(window, "GlyphMapStatus")->text(), QStringLiteral("2 glyphs mapped."));
    // The detection is a step the window's own Undo button offers at once.
    QPushButton* undo = Find<QPushButton>(window, "UndoMapButton");
    ASSERT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(Maps().Map(FontSet::Main), nullptr);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(Find<QPushButton>(window, "RedoMapButton")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(window, "RedoMapButton"), Qt::LeftButton);
    ASSERT_EQ(table->rowCount(), 3);

    // 382 editable columns hold three whole cells of 100.
    cells.Characters = QStringLiteral("WXYZ");
    cells.Options.CellWidth = 100;
    Dialogs->DetectAnswers.push_back(cells);
    QTest::mouseClick(Find<QPushButton>(window, "DetectButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(window, "GlyphMapStatus")->text(), QStringLiteral("glyphs: 3 found, 4 characters given"));
    EXPECT_FALSE(Maps().Map(FontSet::Main)->Contains(U'Z'));
    EXPECT_EQ(Maps().History()->count(), 2);

    // Save ROM writes the map beside the ROM, where the next open finds it.
    SaveRomAs(RomPath);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("game.main.fnt"))));
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("game.main.png"))));
}

TEST_F(TextToolsTest, ChoosingARowMovesTheEditWindowToTheGlyphAndTheLabelFollows)
{
    OpenGoodRom();
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'x', 57, 3, 4, 0});
    map.SetGlyph({U'y', 61, 2, 3, 0});
    map.SetGlyph({U'z', 80, 2, 3, 0});
    Maps().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    TGlyphMapWindow* window = OpenGlyphMap();
    ASSERT_NE(window, nullptr);
    auto* table = Find<QTableWidget>(window, "GlyphTable");
    auto* label = Find<QLabel>(window, "EditWindowLabel");

    for (bool italic : {true, false}) {
        ASSERT_EQ(Form->Document().ItalicMode(), italic);
        table->selectRow(0);   // x: font column 57 is strip column 50 in row 6 of both views
        EXPECT_EQ(Form->Document().CurPos(), 50);
        EXPECT_EQ(ScrollBar1->value(), 50);
        EXPECT_EQ(label->text(), QStringLiteral("Edit window: x y"));   // font columns 57-66
        table->selectRow(2);
        EXPECT_EQ(Form->Document().CurPos(), 73);
        EXPECT_EQ(label->text(), QStringLiteral("Edit window: z"));
        table->clearSelection();
        ToggleItalic();
    }
    ScrollTo(0);
    EXPECT_EQ(label->text(), QStringLiteral("Edit window: "));
}

TEST_F(TextToolsTest, EditBoxMarksTheGlyphBoundariesOnlyWhenAMapIsLoaded)
{
    OpenGoodRom();
    ExpectEditBoxMatchesState();   // no map: as always
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 9, 3, 4, 0});   // strip columns 2-4 in row 6
    Maps().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    const TBitmap32& shown = EditPaintBox->Buffer();
    // Cells are 50 wide: the lines are at x = 100 (left of cell 2) and 249
    // (right of cell 4); in rows 0-1 the italic shift moves them by 2 cells.
    const int bottom = CellCentre(0, 6).y(), top = CellCentre(0, 0).y();
    EXPECT_EQ(shown.Pixel(100, bottom), GlyphMarkColor);
    EXPECT_EQ(shown.Pixel(249, bottom), GlyphMarkColor);
    EXPECT_NE(shown.Pixel(101, bottom), GlyphMarkColor);
    EXPECT_EQ(shown.Pixel(200, top), GlyphMarkColor);
    EXPECT_NE(shown.Pixel(100, top), GlyphMarkColor);
    for (int code = 0; code < 16; ++code)
        EXPECT_NE(GetColor(code) & 0xFFFFFFu, GlyphMarkColor & 0xFFFFFFu) << "code " << code;

    Maps().History()->undo();
    ExpectEditBoxMatchesState();
}

TEST_F(TextToolsTest, PreviewShowsTheLibrarysPixelsWithKerningMissingCharactersAndItalic)
{
    OpenGoodRom();
    SetMainMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    // The field holds the window's focus (the offscreen platform may leave
    // the main window active).
    EXPECT_EQ(preview->focusWidget(), Find<QPlainTextEdit>(preview, "PreviewText"));
    EXPECT_EQ(Find<QSpinBox>(preview, "PreviewScale")->value(), 2);
    EXPECT_TRUE(Find<QCheckBox>(preview, "PreviewItalic")->isChecked());   // as the main window's

    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(QStringLiteral("AB\nBéA"));
    const TPreviewPicture* picture = preview->Picture();
    const std::vector<std::u32string> lines{U"AB", U"B\u00E9A"};
    for (bool italic : {true, false}) {
        Find<QCheckBox>(preview, "PreviewItalic")->setChecked(italic);
        const_cast<TPreviewPicture*>(picture)->repaint();  // the next frame
        for (int k = 0; k < 2; ++k) {
            const TBitmap32 expected = RenderLine(*Maps().Map(FontSet::Main), Form->Document().Pixels(FontSet::Main),
                                                  lines[std::size_t(k)], TRenderOptions{italic, 2});
            EXPECT_TRUE(FromQImage(picture->LinePicture(k)) == expected) << "italic " << italic << " line " << k;
        }
        // The ink's right edges: B's at 4 - 1 + 2 = 5; A's at 3 + 5 + 3 = 11;
        // italic adds 2.
        const int extra = italic ? 2 : 0;
        EXPECT_EQ(picture->LineWidths(), (std::vector<int>{5 + extra, 11 + extra}));
    }
    const QListWidget* missing = Find<QListWidget>(preview, "PreviewMissing");
    ASSERT_EQ(missing->count(), 1);
    EXPECT_EQ(missing->item(0)->text(), QStringLiteral("'é' x 1, first at line 2, column 2"));

    // What the widget shows is those pictures, line by line.
    const QImage shown = const_cast<TPreviewPicture*>(picture)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < 2; ++k) {
        const QRect at = picture->LineRect(k);
        EXPECT_EQ(shown.copy(at), picture->LinePicture(k).convertToFormat(QImage::Format_RGB32)) << "line " << k;
    }
}

TEST_F(TextToolsTest, PreviewFollowsOnePaintedCellBeforeAnyApplyAndItsUndo)
{
    OpenGoodRom();
    SetMainMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(QStringLiteral("A"));
    Find<QCheckBox>(preview, "PreviewItalic")->setChecked(false);

    // Edit cell (0, 6) is font column 7, row 6: A's first column, bottom row;
    // at scale 2 it is shown in picture pixels (0..1, 12..13).
    const TColor32 before = Form->Document().Fonts().FontBitmap(FontSet::Main).Pixel(7, 6);
    const int panel = (before & 0xFFFFFFu) == (Palette[1].Color & 0xFFFFFFu) ? 0 : 1;
    PickPen(panel);
    PaintCell(0, 6);
    ASSERT_TRUE(Form->Document().Modified());
    ASSERT_NE(Form->Document().Fonts().FontBitmap(FontSet::Main).Pixel(7, 6), before);   // in the set at once
    preview->Picture()->repaint();  // the next frame
    const QImage& shown = preview->Picture()->LinePicture(0);
    EXPECT_EQ(shown.pixel(1, 13) & 0xFFFFFFu, Palette[std::size_t(panel)].Color & 0xFFFFFFu);

    Form->findChild<QAction*>(QStringLiteral("UndoKeys"))->trigger();
    preview->Picture()->repaint();
    EXPECT_EQ(preview->Picture()->LinePicture(0).pixel(1, 13) & 0xFFFFFFu, before & 0xFFFFFFu);
}

// A painted cell redraws the lines that use its font column, and of those
// only the ones in view; a line that comes into view later is drawn then,
// with the pixels as they are.
TEST_F(TextToolsTest, PreviewRedrawsOnlyTheShownLinesThatUseAPaintedColumn)
{
    OpenGoodRom();
    SetMainMap();   // A: columns 7..9, B: 11..12
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Find<QCheckBox>(preview, "PreviewItalic")->setChecked(false);
    // 60 lines, A and B alternately: far more than the window shows.
    QStringList text;
    for (int k = 0; k < 60; ++k)
        text << (k % 2 == 0 ? QStringLiteral("AA") : QStringLiteral("BB"));
    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(text.join(QLatin1Char('\n')));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    QCoreApplication::processEvents();
    TPreviewPicture* picture = preview->Picture();
    const auto expected = [&](int k) {
        return RenderLine(*Maps().Map(FontSet::Main), Form->Document().Pixels(FontSet::Main),
                          k % 2 == 0 ? U"AA" : U"BB", TRenderOptions{false, 2});
    };
    const auto* scroll = Find<QScrollArea>(preview, "PreviewScroll");
    const int shown = scroll->viewport()->height() / picture->LineRect(1).top();  // lines in view, about
    ASSERT_GT(shown, 2);
    ASSERT_LT(shown, 50);

    // Edit cell (0, 6) is font column 7: A's first column, not B's.
    const TColor32 before = Form->Document().Pixels(FontSet::Main).Pixel(7, 6);
    PickPen((before & 0xFFFFFFu) == (Palette[1].Color & 0xFFFFFFu) ? 0 : 1);
    const long drawn = picture->LinesDrawn();
    PaintCell(0, 6);
    ASSERT_NE(Form->Document().Pixels(FontSet::Main).Pixel(7, 6), before);
    EXPECT_EQ(picture->LinesDrawn(), drawn) << "nothing is drawn before the next frame";
    picture->repaint();  // the next frame
    const long redrawn = picture->LinesDrawn() - drawn;
    EXPECT_GE(redrawn, 1);
    EXPECT_LE(redrawn, shown / 2 + 2) << "only the A lines in view, of 30";
    EXPECT_TRUE(FromQImage(picture->LinePicture(0)) == expected(0));
    EXPECT_TRUE(FromQImage(picture->LinePicture(1)) == expected(1));

    // The last line (a B line) and the last A line come into view: the A line
    // is drawn with the painted pixel.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    picture->repaint();
    const QImage grabbed = picture->grab(picture->LineRect(58)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(FromQImage(picture->LinePicture(58)) == expected(58));
    EXPECT_TRUE(FromQImage(picture->LinePicture(59)) == expected(59));
    EXPECT_EQ(grabbed, picture->LinePicture(58).convertToFormat(QImage::Format_RGB32));
}

// Changes that come faster than frames are shown together: the first after
// a quiet spell at the next paint, the rest at the end of their frame, so a
// stroke costs one drawing of a line a frame.
TEST_F(TextToolsTest, PreviewShowsTheChangesOfOneFrameTogetherAtItsEnd)
{
    OpenGoodRom();
    SetMainMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Find<QCheckBox>(preview, "PreviewItalic")->setChecked(false);
    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(QStringLiteral("AB"));
    TPreviewPicture* picture = preview->Picture();
    ASSERT_TRUE(QTest::qWaitFor([picture] { return !picture->RedrawPending(); }, 1000));
    QTest::qWait(2 * TPreviewPicture::FrameMs);  // a quiet spell
    const TColor32 before = Form->Document().Pixels(FontSet::Main).Pixel(7, 6);
    const int first = (before & 0xFFFFFFu) == (Palette[1].Color & 0xFFFFFFu) ? 0 : 1;
    const long drawn = picture->LinesDrawn();

    QElapsedTimer frame;
    frame.start();
    PickPen(first);
    PaintCell(0, 6);  // font column 7, A's
    QCoreApplication::processEvents();
    EXPECT_EQ(picture->LinesDrawn(), drawn + 1) << "the first change is shown at the next paint";
    PickPen(first == 0 ? 2 : 0);
    PaintCell(0, 6);
    if (frame.elapsed() >= TPreviewPicture::FrameMs)
        GTEST_SKIP() << "more than a frame went by between two clicks on this machine";
    EXPECT_TRUE(picture->RedrawPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(picture->LinesDrawn(), drawn + 1) << "the second waits for the end of its frame";
    ASSERT_TRUE(QTest::qWaitFor([picture] { return !picture->RedrawPending(); }, 1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(picture->LinesDrawn(), drawn + 2);
    const TBitmap32 expected = RenderLine(*Maps().Map(FontSet::Main), Form->Document().Pixels(FontSet::Main), U"AB",
                                          TRenderOptions{false, 2});
    EXPECT_TRUE(FromQImage(picture->LinePicture(0)) == expected) << "the line shows the last change";
}

// A French line whose 'é' the map lacks: one entry for the three, with the
// first place; many missing characters scroll in the list and leave the
// lines the room they had.
TEST_F(TextToolsTest, MissingCharactersAreListedOnceWithTheirCountAndFirstPlace)
{
    OpenGoodRom();
    TGlyphMap map(FontSet::Main);
    for (int i = 0; i < 26; ++i)
        map.SetGlyph({char32_t(U'a' + i), 7 + 5 * i, 4, 5, 0});
    map.SetGlyph({U' ', 0, 0, 3, 0});
    Maps().SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    auto* text = Find<QPlainTextEdit>(preview, "PreviewText");
    auto* missing = Find<QListWidget>(preview, "PreviewMissing");
    const auto* scroll = Find<QScrollArea>(preview, "PreviewScroll");
    text->setPlainText(QStringLiteral("un ete ne"));
    QCoreApplication::processEvents();
    EXPECT_EQ(missing->count(), 0);
    const int room = scroll->height();

    text->setPlainText(QStringLiteral("un été né\nà"));
    ASSERT_EQ(missing->count(), 2);
    EXPECT_EQ(missing->item(0)->text(), QStringLiteral("'é' x 3, first at line 1, column 4"));
    EXPECT_EQ(missing->item(1)->text(), QStringLiteral("'à' x 1, first at line 2, column 1"));

    // Forty other characters, each once.
    text->setPlainText(QStringLiteral("un été né\n0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.,;:"));
    QCoreApplication::processEvents();
    ASSERT_EQ(missing->count(), 41);
    EXPECT_EQ(missing->item(0)->text(), QStringLiteral("'é' x 3, first at line 1, column 4"));
    EXPECT_EQ(missing->item(40)->text(), QStringLiteral("':' x 1, first at line 2, column 40"));
    EXPECT_EQ(scroll->height(), room) << "the list takes none of the lines' room";
    EXPECT_GT(missing->verticalScrollBar()->maximum(), 0) << "the list scrolls";
}

TEST_F(TextToolsTest, WidthLimitMarksOnlyTheLinesPastIt)
{
    OpenGoodRom();
    SetMainMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Find<QCheckBox>(preview, "PreviewItalic")->setChecked(false);
    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(QStringLiteral("A\nAB"));   // 3 and 5 wide
    Find<QSpinBox>(preview, "PreviewLimit")->setValue(4);
    TPreviewPicture* picture = preview->Picture();
    EXPECT_EQ(picture->LimitX(), TPreviewPicture::Margin + 8);

    const QImage shown = picture->grab().toImage();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_NE(shown.pixel(picture->LimitX(), picture->LineRect(0).center().y()), red);
    EXPECT_EQ(shown.pixel(picture->LimitX(), picture->LineRect(1).center().y()), red);

    Find<QSpinBox>(preview, "PreviewLimit")->setValue(0);   // no limit, no mark
    EXPECT_NE(picture->grab().toImage().pixel(picture->LimitX(), picture->LineRect(1).center().y()), red);
}

TEST_F(TextToolsTest, PreviewRemembersTextScaleAndLimitAndFollowsSetSwitchesAndMapEdits)
{
    OpenGoodRom();
    SetMainMap();
    TTextPreviewWindow* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    Find<QPlainTextEdit>(preview, "PreviewText")->setPlainText(QStringLiteral("BA"));
    Find<QSpinBox>(preview, "PreviewScale")->setValue(3);
    Find<QSpinBox>(preview, "PreviewLimit")->setValue(40);

    Maps().SetGlyph(FontSet::Main, TGlyph{U'B', 11, 2, 9, 0});
    // B's pen moves 9, A's ink ends 3 on; italic adds 2.
    EXPECT_EQ(preview->Picture()->LineWidths(), (std::vector<int>{9 + 3 + 2}));
    FontSetCombobox->setCurrentIndex(1);
    EXPECT_EQ(Find<QComboBox>(preview, "PreviewSet")->currentIndex(), 1);
    EXPECT_TRUE(Find<QLabel>(preview, "PreviewNotice")->text().startsWith(QStringLiteral("No glyph map for Yellow")));

    // Closing the main window closes its tool windows (the map edit above
    // is asked about first).
    Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Discard);
    Form->close();
    EXPECT_FALSE(preview->isVisible());

    CreateWindow();
    OpenGoodRom();
    preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(Find<QPlainTextEdit>(preview, "PreviewText")->toPlainText(), QStringLiteral("BA"));
    EXPECT_EQ(Find<QSpinBox>(preview, "PreviewScale")->value(), 3);
    EXPECT_EQ(Find<QSpinBox>(preview, "PreviewLimit")->value(), 40);
}

} // namespace
