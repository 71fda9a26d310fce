// What keeps a user's work safe in the window: the question before unsaved
// changes are lost, the italic margins that take no paint, the pen preview
// only under the pointer, finding and replacing colours outside the
// palette, a patch against a clean ROM the user picks, and the small
// things around them (the chosen panel's frame, the keyboard after a set
// choice, where the dialogs start, the messages, the Edit menu).
#include "AppFixture.h"

#include "ColorPanel.h"
#include "PaintBox32.h"
#include "editor/Views.h"
#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "support/PaletteChoice.h"
#include "support/PatchApplier.h"
#include "support/RomFactory.h"
#include "support/ViewOracle.h"
#include "text/GlyphMap.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <map>
#include <string>
#include <vector>

namespace {

const QString kUnsavedText = QStringLiteral("The fonts or glyph maps have changes that are not saved.");
constexpr TColor32 Stray = Color32(1, 2, 3);  // no code has it

struct TPlaced {
    FontSet Set;
    int Column, Row;
    TColor32 Color;
};

class SafeWindow : public AppFixture {
protected:
    const TDocument& S() const { return Form->Document(); }

    QAction* Action(const char* name) const { return Form->findChild<QAction*>(QString::fromLatin1(name)); }

    // A picture file of the opened fonts with `pixels` put in.
    QString PictureWith(const std::vector<TPlaced>& pixels, const QString& name = QStringLiteral("stray.bmp"))
    {
        TBitmap32 main = S().Fonts().FontBitmap(FontSet::Main), yellow = S().Fonts().FontBitmap(FontSet::Yellow);
        for (const TPlaced& p : pixels)
            (p.Set == FontSet::Main ? main : yellow).SetPixel(p.Column, p.Row, p.Color);
        return WriteTempFile(name, EncodeBmp32(BuildExchangePicture(main, yellow)));
    }

    void Import(const QString& picture)
    {
        Dialogs->OpenAnswers.push_back(picture);
        ImportBMP1->trigger();
    }

    // Paints one cell with a pen that changes it: the title gets its mark.
    // The pointer comes from a neighbouring cell, so that it moves even
    // when it rests where an earlier paint left it.
    void PaintSomething()
    {
        PickPen(PanelNotIn({S().WorkStrip().Pixel(S().CurPos() + 4, 3)}));
        MoveOverEditBox(CellCentre(5, 3));
        PaintCell(4, 3);
        ASSERT_TRUE(Form->isWindowModified());
    }
};

// ---- The question before unsaved changes are lost --------------------------------------

enum class TCloseWay { CloseButton, CloseMenu, ExitMenu, WindowClose };
enum class TReply { Save, SaveCancelled, SaveRefused, Discard, Cancel };

struct TUnsavedCase {
    const char* Name;
    TCloseWay Way;
    TReply Reply;
    bool Closes;
};

void PrintTo(const TUnsavedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class UnsavedQuestion : public SafeWindow, public ::testing::WithParamInterface<TUnsavedCase> {
protected:
    void Close(TCloseWay way)
    {
        switch (way) {
        case TCloseWay::CloseButton: QTest::mouseClick(Button2, Qt::LeftButton); break;
        case TCloseWay::CloseMenu: CloseROM1->trigger(); break;
        case TCloseWay::ExitMenu: Exit1->trigger(); break;
        case TCloseWay::WindowClose: Form->close(); break;  // what the window manager's close request runs
        }
    }
    bool Closed(TCloseWay way) const
    {
        const bool romClosed = way == TCloseWay::CloseButton || way == TCloseWay::CloseMenu;
        return romClosed ? !S().Editing() : !Form->isVisible();
    }
};

TEST_P(UnsavedQuestion, AsksOnceAndDoesWhatTheAnswerSays)
{
    const TUnsavedCase& c = GetParam();
    OpenGoodRom();
    if (c.Reply == TReply::SaveRefused)
        Import(PictureWith({{FontSet::Main, 100, 0, Stray}}));  // a save must refuse it
    else
        PaintSomething();
    ASSERT_TRUE(Form->isWindowModified());
    Dialogs->Messages.clear();

    const QString saved = TempPath(QStringLiteral("saved.rom"));
    switch (c.Reply) {
    case TReply::Save:
    case TReply::SaveRefused:
        Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Save);
        Dialogs->SaveAnswers.push_back(saved);
        break;
    case TReply::SaveCancelled:
        Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Save);
        Dialogs->SaveAnswers.push_back(std::nullopt);
        break;
    case TReply::Discard: Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Discard); break;
    case TReply::Cancel: Dialogs->UnsavedAnswers.push_back(TUnsavedAnswer::Cancel); break;
    }
    const std::size_t requestsBefore = Dialogs->Requests.size();

    Close(c.Way);

    EXPECT_EQ(Dialogs->UnsavedQuestions, QStringList{kUnsavedText});
    EXPECT_TRUE(Dialogs->UnsavedAnswers.empty() && Dialogs->SaveAnswers.empty()) << "a scripted answer was not used";
    EXPECT_EQ(Closed(c.Way), c.Closes);
    const bool asksForAFile = c.Reply == TReply::Save || c.Reply == TReply::SaveCancelled || c.Reply == TReply::SaveRefused;
    EXPECT_EQ(Dialogs->Requests.size(), requestsBefore + (asksForAFile ? 1 : 0));
    if (asksForAFile) {
        EXPECT_EQ(Dialogs->Requests.back().Name, QStringLiteral("SaveDialog1")) << "Save runs Save ROM";
    }
    EXPECT_EQ(QFileInfo::exists(saved), c.Reply == TReply::Save);
    if (c.Reply == TReply::Save) {
        EXPECT_NE(ReadBytes(saved.toStdString()), RomBytes) << "the painting was saved";
    }
    EXPECT_EQ(Dialogs->Errors.size(), c.Reply == TReply::SaveRefused ? 1 : 0);
    if (!c.Closes) {
        EXPECT_TRUE(S().Editing());
        EXPECT_TRUE(Form->isVisible());
        EXPECT_TRUE(Form->isWindowModified()) << "the changes are still there, and still unsaved";
    }
}

std::vector<TUnsavedCase> UnsavedCases()
{
    struct TWay {
        const char* Name;
        TCloseWay Way;
    };
    struct TAnswerRow {
        const char* Name;
        TReply Reply;
        bool Closes;
    };
    const TWay ways[] = {{"CloseButton", TCloseWay::CloseButton},
                         {"CloseMenu", TCloseWay::CloseMenu},
                         {"Exit", TCloseWay::ExitMenu},
                         {"WindowClose", TCloseWay::WindowClose}};
    const TAnswerRow answers[] = {{"Save", TReply::Save, true},
                                  {"SaveCancelled", TReply::SaveCancelled, false},
                                  {"SaveRefused", TReply::SaveRefused, false},
                                  {"Discard", TReply::Discard, true},
                                  {"Cancel", TReply::Cancel, false}};
    static std::vector<std::string> names;  // the cases keep pointers into it
    names.clear();
    names.reserve(std::size(ways) * std::size(answers));
    std::vector<TUnsavedCase> cases;
    for (const TWay& w : ways)
        for (const TAnswerRow& a : answers) {
            names.push_back(std::string(w.Name) + "_" + a.Name);
            cases.push_back({names.back().c_str(), w.Way, a.Reply, a.Closes});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, UnsavedQuestion, ::testing::ValuesIn(UnsavedCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SafeWindow, WithoutUnsavedChangesNothingIsAsked)
{
    OpenGoodRom();
    CloseRom();
    EXPECT_FALSE(S().Editing());

    // Painting undone is no unsaved change either.
    OpenGoodRom();
    PaintSomething();
    Action("UndoKeys")->trigger();
    ASSERT_FALSE(Form->isWindowModified());
    CloseROM1->trigger();
    EXPECT_FALSE(S().Editing());

    // Saved: Exit asks nothing.
    OpenGoodRom();
    PaintSomething();
    SaveRomAs(TempPath(QStringLiteral("kept.rom")));
    ASSERT_FALSE(Form->isWindowModified());
    Exit1->trigger();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Dialogs->UnsavedQuestions.isEmpty());
}

// A map edit is a change of the document like a stroke: one mark, one
// question. Cancel keeps the ROM open, Save writes the ROM and the map
// beside it (where the next open finds it), Discard lets both go.
TEST_F(SafeWindow, AMapEditIsAskedAboutAsAChangeOfTheDocument)
{
    const QString mapFile = DefaultGlyphMapPath(RomPath, FontSet::Yellow);
    const QString question = QStringLiteral("The fonts or glyph maps have changes that are not saved.");
    for (const TUnsavedAnswer answer : {TUnsavedAnswer::Cancel, TUnsavedAnswer::Discard, TUnsavedAnswer::Save}) {
        QFile::remove(mapFile);
        if (!S().Editing())
            OpenGoodRom();
        Form->Document().SetGlyph(FontSet::Yellow, {U'A', 7, 3, 4, 0});
        ASSERT_TRUE(Form->isWindowModified()) << "a map edit marks the document";
        Dialogs->UnsavedQuestions.clear();
        Dialogs->UnsavedAnswers.push_back(answer);
        if (answer == TUnsavedAnswer::Save)
            Dialogs->SaveAnswers.push_back(RomPath);
        CloseROM1->trigger();
        ASSERT_EQ(Dialogs->UnsavedQuestions, QStringList{question});
        EXPECT_EQ(S().Editing(), answer == TUnsavedAnswer::Cancel);
        EXPECT_EQ(QFileInfo::exists(mapFile), answer == TUnsavedAnswer::Save);
    }
    OpenGoodRom();
    ASSERT_NE(S().Map(FontSet::Yellow), nullptr) << "the saved map comes back with the ROM";
    EXPECT_NE(S().Map(FontSet::Yellow)->Find(U'A'), nullptr);
}

// The real question box: the program's title, Save the default (Enter),
// Escape is Cancel.
TEST(UnsavedQuestionBox, SaveIsTheDefaultAndEscapeCancels)
{
    TQtDialogs dialogs;
    for (const auto& [key, expected] : {std::pair{Qt::Key_Escape, TUnsavedAnswer::Cancel},
                                        std::pair{Qt::Key_Return, TUnsavedAnswer::Save}}) {
        QString title, text;
        // Answered as soon as the box is up: the timer looks for it while
        // the box's own event loop runs.
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&, key = key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            title = box->windowTitle();
            text = box->text();
            QTest::keyClick(box, key);
        });
        answer.start();
        EXPECT_EQ(dialogs.AskUnsaved(nullptr, kUnsavedText), expected);
        EXPECT_EQ(title, ApplicationTitle());
        EXPECT_EQ(text, kUnsavedText);
    }
}

// ---- Margins and the pen preview --------------------------------------------------------

TEST_F(SafeWindow, AnItalicMarginShowsTheHatchAndAClickChangesNothing)
{
    OpenGoodRom();
    ASSERT_TRUE(S().ItalicMode());
    PickPen(PanelNotIn({Color32(232, 228, 232)}));  // not Main's background
    const TBitmap32 strip = S().WorkStrip();
    MoveOverEditBox(CellCentre(1, 0));
    PaintCell(0, 1);  // strip column 0, row 1: no font pixel
    PaintCell(1, 0);
    EXPECT_TRUE(S().WorkStrip() == strip);
    EXPECT_FALSE(Form->isWindowModified());
    EXPECT_EQ(S().History()->count(), 0);
    // Box pixel (6, 6) lies in a light stripe ((6 + 6) div 6 = 2), (12, 6)
    // in a dark one (inside the keyboard's frames, which the box shows
    // while it has the keyboard); the hovered margin cell (1, 0) shows the
    // hatch, not the pen.
    EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(6, 6)), ShownColor(MarginHatchLight));
    EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(12, 6)), ShownColor(MarginHatchDark));
    EXPECT_NE(ShownColor(EditPaintBox->Buffer().Pixel(75, 21)), ShownColor(Form->Tool().PenColor()));
    ExpectEditBoxMatchesState();
    for (TColor32 c : {MarginHatchLight, MarginHatchDark, UncodedMarkFrame, UncodedMarkFill})
        EXPECT_FALSE(GetColorHEX(c).has_value()) << ColorHex(c) << " is a code's colour";
}

// The pointer stays on the controls the test uses (parked away at first):
// the top-left cell must never show the pen.
TEST_F(SafeWindow, NoPenPreviewWhileThePointerIsAwayFromTheEditBox)
{
    auto expectNoPreview = [this](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FALSE(Form->Tool().HasHoverCell());
        // In the italic view cell (0, 0) is a margin and shows the hatch.
        const QPoint centre = CellCentre(0, 0);
        if (S().CellHoldsFontPixel(0, 0)) {
            EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(centre.x(), centre.y())),
                      ShownColor(S().WorkStrip().Pixel(S().CurPos(), 0)));
        }
        ExpectEditBoxMatchesState();
    };
    OpenGoodRom();
    expectNoPreview("open");
    ToggleItalic();  // upright: cell (0, 0) shows a font pixel
    const QString picture = PictureWith({});
    PickPen(PanelNotIn({S().WorkStrip().Pixel(0, 0)}));

    Import(picture);
    expectNoPreview("import");
    QGuiApplication::clipboard()->setImage(ToQImage(S().CopyEditWindow()));
    Action("PasteKeys")->trigger();
    expectNoPreview("paste");
    QTest::keyClick(FontSetCombobox, Qt::Key_Down);
    ASSERT_EQ(S().ActiveFontSet(), FontSet::Yellow);
    PickPen(PanelNotIn({S().WorkStrip().Pixel(0, 0)}));
    expectNoPreview("switch");

    // Over the box the preview is back.
    MoveOverEditBox(CellCentre(0, 0));
    EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(25, 21)), ShownColor(Form->Tool().PenColor()));
}

// ---- Colours outside the palette ----------------------------------------------------------

TEST_F(SafeWindow, FindNextGoesThroughBothSetsSaysWhatItCannotShowAndReplaceFixesAll)
{
    OpenGoodRom();
    Import(PictureWith({{FontSet::Main, 100, 0, Stray}, {FontSet::Main, 3, 2, Stray}, {FontSet::Yellow, 50, 6, Stray}}));
    Dialogs->Messages.clear();
    ActivateForKeys();
    EditPaintBox->setFocus();

    // Italic: Main (100, 0) is strip column 95, shown from CurPos 90.
    Type(Qt::Key_F3);
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Main"));
    EXPECT_EQ(ScrollBar1->value(), 90);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    // The cell shows the mark: cell 5 of the window, box pixels 250.. and
    // 0.. (the keyboard's cursor, now on that cell, frames it: its ring
    // covers the mark's outer pixels, the fill shows inside).
    EXPECT_EQ(Form->Tool().CursorX(), 5);
    EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(255, 5)), ShownColor(UncodedMarkFill));
    EXPECT_EQ(ShownColor(EditPaintBox->Buffer().Pixel(259, 9)), ShownColor(UncodedMarkFill));
    ExpectEditBoxMatchesState();

    Type(Qt::Key_F3);  // Main (3, 2): a column the editor never shows
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_EQ(Dialogs->Messages[0],
              QStringLiteral("The next colour outside the palette is at font set Main, column 3, row 2 (font columns "
                             "count from 0), colour #010203, a column the editor does not show. Export BMP and "
                             "Import BMP reach it; Replace Colours Outside the Palette replaces it."));
    EXPECT_EQ(ScrollBar1->value(), 90);

    Type(Qt::Key_F3);  // Yellow (50, 6): strip column 43
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Yellow"));
    EXPECT_EQ(ScrollBar1->value(), 38);
    Type(Qt::Key_F3);  // from the start again
    EXPECT_EQ(FontSetCombobox->currentText(), QStringLiteral("Main"));
    EXPECT_EQ(ScrollBar1->value(), 90);

    // A save refuses them and counts them.
    SaveRomAs(TempPath(QStringLiteral("refused.rom")));
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_TRUE(Dialogs->Errors[0].startsWith(QStringLiteral("Cannot save: font set Main, column 100, row 0 ")))
        << "the first lines stay";
    EXPECT_TRUE(Dialogs->Errors[0].endsWith(
        QStringLiteral(".\nMain holds 2 and Yellow 1 pixels whose colours are outside the palette; F3 finds them.")))
        << Dialogs->Errors[0].toStdString();

    Action("ReplaceUncoded1")->trigger();
    EXPECT_EQ(Dialogs->Messages.back(), QStringLiteral("3 pixels were replaced by their nearest palette colours."));
    Type(Qt::Key_F3);
    EXPECT_EQ(Dialogs->Messages.back(), QStringLiteral("No colours outside the palette are left."));
    Action("ReplaceUncoded1")->trigger();
    EXPECT_EQ(Dialogs->Messages.back(),
              QStringLiteral("No colours outside the palette are left; nothing was replaced."));

    Action("UndoKeys")->trigger();  // the replacement, one step
    Action("ReplaceUncoded1")->trigger();
    EXPECT_EQ(Dialogs->Messages.back(), QStringLiteral("3 pixels were replaced by their nearest palette colours."));
}

TEST_F(SafeWindow, FindNextNamesAPixelTheItalicViewDoesNotHoldAndReplaceCountsOne)
{
    OpenGoodRom();
    // Main's last editable column, 388, is in the upright view only for rows 0-3.
    Import(PictureWith({{FontSet::Main, 388, 1, Color32(0, 0, 254)}}));
    Dialogs->Messages.clear();
    ActivateForKeys();
    Type(Qt::Key_F3);
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_EQ(Dialogs->Messages[0],
              QStringLiteral("The next colour outside the palette is at font set Main, column 388, row 1 (font columns "
                             "count from 0), colour #0000FE, which the italic view does not show. Clear Italic to "
                             "reach it."));
    Action("ReplaceUncoded1")->trigger();
    EXPECT_EQ(Dialogs->Messages.back(), QStringLiteral("1 pixel was replaced by its nearest palette colour."));
    EXPECT_EQ(S().Pixels(FontSet::Main).Pixel(388, 1), Color32(0, 0, 255));
}

// ---- Save Patch Against -------------------------------------------------------------------

class PatchAgainst : public SafeWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SafeWindow::SetUp());
        // The clean ROM, and the ROM the user edits: a hack of it with bytes
        // changed outside the fonts and one font pixel changed.
        clean = MakeRom(ReleaseMK(), DefaultRomSize, 99);
        std::vector<std::uint8_t> hack = clean;
        for (std::size_t i = 4000; i < 4016; ++i)
            hack[i] ^= 0x5A;
        SetFontNibble(hack, ReleaseMK(), FontSet::Main, 40, 3, FontNibble(hack, ReleaseMK(), FontSet::Main, 40, 3) == 1 ? 0 : 1);
        cleanPath = WriteTempFile(QStringLiteral("clean.rom"), clean);
        hackPath = WriteTempFile(QStringLiteral("hack.rom"), hack);
        OpenRom(hackPath);
        ASSERT_TRUE(S().Editing());
        PaintSomething();
    }

    // Save Patch Against with the clean ROM `base`, the patch named `name`
    // (no suffix: the chosen filter's) in the filter `filter`.
    void SavePatchAgainst(const QString& base, const QString& name, const QString& filter)
    {
        Dialogs->OpenAnswers.push_back(base);
        Dialogs->SaveAnswers.push_back(TempPath(name));
        Dialogs->FilterAnswers.push_back(filter);
        Action("SavePatchAgainst1")->trigger();
    }

    std::vector<std::uint8_t> clean;
    QString cleanPath, hackPath;
};

TEST_F(PatchAgainst, TurnsTheCleanRomIntoWhatSaveRomWrites)
{
    SavePatchAgainst(cleanPath, QStringLiteral("fix"), QStringLiteral("BPS patch (*.bps)"));
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QLatin1Char('\n')).toStdString();
    // The clean ROM first, in the opened ROM's folder; then the patch's name.
    ASSERT_GE(Dialogs->Requests.size(), 2u);
    const TDialogRequest& cleanRequest = Dialogs->Requests[Dialogs->Requests.size() - 2];
    EXPECT_EQ(cleanRequest.Name, QStringLiteral("CleanRomDialog"));
    EXPECT_FALSE(cleanRequest.Save);
    EXPECT_EQ(cleanRequest.StartFile, QFileInfo(hackPath).absolutePath());
    EXPECT_EQ(Dialogs->Requests.back().Name, QStringLiteral("SavePatchDialog"));
    EXPECT_EQ(Dialogs->Requests.back().StartFile, QFileInfo(TempPath(QStringLiteral("hack.bps"))).absoluteFilePath());

    // The same as an IPS, and against the clean ROM as a copier's dump.
    SavePatchAgainst(cleanPath, QStringLiteral("fix-ips"), QStringLiteral("IPS patch (*.ips)"));
    const QString dumpPath = WriteTempFile(QStringLiteral("clean.dump"), MakeCopierDump(clean, 3));
    SavePatchAgainst(dumpPath, QStringLiteral("fix-dump"), QStringLiteral("BPS patch (*.bps)"));
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QLatin1Char('\n')).toStdString();

    const QString saved = TempPath(QStringLiteral("saved.rom"));
    SaveRomAs(saved);
    const std::vector<std::uint8_t> target = ReadBytes(saved.toStdString());
    ASSERT_NE(target, clean);
    const TPatchFacts bps = TinyBps(clean, ReadBytes(TempPath(QStringLiteral("fix.bps")).toStdString()));
    EXPECT_TRUE(bps.Target == target) << "the BPS patch does not turn the clean ROM into the saved one";
    EXPECT_EQ(bps.SourceSize, clean.size());
    const TPatchFacts ips = TinyIps(clean, ReadBytes(TempPath(QStringLiteral("fix-ips.ips")).toStdString()));
    EXPECT_TRUE(ips.Target == target) << "the IPS patch does not turn the clean ROM into the saved one";
    EXPECT_TRUE(TinyBps(clean, ReadBytes(TempPath(QStringLiteral("fix-dump.bps")).toStdString())).Target == target)
        << "against a dump, the patch starts from its plain image";
    // The hack's own bytes are in the patch: against the clean ROM they
    // changed too.
    EXPECT_GE(ips.LiteralBytes, 16u);
}

TEST_F(PatchAgainst, ARomOfAnotherReleaseOrNoRomIsRefusedBeforeTheNameIsAsked)
{
    struct TCase {
        QString File;
        QString Error;
    };
    const TCase cases[] = {
        {WriteTempFile(QStringLiteral("other.rom"), MakeRom(ReleaseG(), DefaultRomSize, 4)),
         QStringLiteral("Cannot make a patch against \"other.rom\": it is release G, serial \"G-4132\", and the open "
                        "ROM is release MK, serial \"MK-1569\".")},
        {WriteTempFile(QStringLiteral("junk.bin"), std::vector<std::uint8_t>(100, 7)),
         QStringLiteral("Cannot make a patch against \"junk.bin\": it is no ROM image of a known release (100 bytes, "
                        "too short to hold a serial).")},
    };
    const QStringList filesBefore = QDir(TempDir.path()).entryList(QDir::Files);
    for (const TCase& c : cases) {
        Dialogs->Errors.clear();
        Dialogs->OpenAnswers.push_back(c.File);
        Action("SavePatchAgainst1")->trigger();  // no save dialog scripted: asking for one fails the test
        EXPECT_EQ(Dialogs->Errors, QStringList{c.Error});
        EXPECT_EQ(Dialogs->Requests.back().Name, QStringLiteral("CleanRomDialog"));
    }
    const QStringList filesAfter = QDir(TempDir.path()).entryList(QDir::Files);
    EXPECT_EQ(filesAfter.size(), filesBefore.size()) << "a file was written";
}

// ---- The small things ---------------------------------------------------------------------

TEST_F(SafeWindow, TheChosenPanelIsFramed)
{
    OpenGoodRom();
    PickPen(3);
    for (std::size_t i = 0; i < Panels.size(); ++i)
        EXPECT_EQ(Panels[i]->Chosen(), i == 3) << "panel " << i;
    const QImage shown = Panels[3]->grab().toImage();
    const QColor colour(RedOf(Palette[3].Color), GreenOf(Palette[3].Color), BlueOf(Palette[3].Color));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(1, 25), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(25, 3), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(4, 4), colour);
    EXPECT_EQ(shown.pixelColor(25, 25), colour);
    EXPECT_EQ(Panels[0]->grab().toImage().pixelColor(0, 0),
              QColor(RedOf(Palette[0].Color), GreenOf(Palette[0].Color), BlueOf(Palette[0].Color)));

    // A digit picks another panel: the frame moves with it.
    ActivateForKeys();
    EditPaintBox->setFocus();
    Type(Qt::Key_5);
    EXPECT_TRUE(Panels[4]->Chosen());
    EXPECT_FALSE(Panels[3]->Chosen());
}

TEST_F(SafeWindow, AChoiceInTheSelectorHandsTheKeyboardBackToTheEditBox)
{
    OpenGoodRom();
    ActivateForKeys();
    QLineEdit* field = FontSetCombobox->lineEdit();

    // Enter on a set's name in the field; the keys go where the user's go,
    // to the widget with the focus.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Yellow"));
    ASSERT_EQ(field->text(), QStringLiteral("Yellow"));
    Type(Qt::Key_Return);
    EXPECT_EQ(S().ActiveFontSet(), FontSet::Yellow);
    EXPECT_EQ(QApplication::focusWidget(), EditPaintBox);
    Type(Qt::Key_3);
    EXPECT_EQ(Form->Tool().PenColor(), Palette[2].Color) << "the digit picked a colour";

    // A step with the arrow keys hands the keyboard back too, so a digit
    // picks a colour instead of landing in the field.
    field->setFocus();
    QWidget* selector = QApplication::focusWidget();
    ASSERT_TRUE(selector == FontSetCombobox || selector == field);
    Type(Qt::Key_Up);
    EXPECT_EQ(S().ActiveFontSet(), FontSet::Main);
    EXPECT_EQ(QApplication::focusWidget(), EditPaintBox);
    Type(Qt::Key_5);
    EXPECT_EQ(Form->Tool().PenColor(), Palette[4].Color);
    EXPECT_EQ(field->text(), QStringLiteral("Main"));
    field->setFocus();

    // A choice from the list.
    FontSetCombobox->showPopup();
    QAbstractItemView* list = FontSetCombobox->view();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(S().ActiveFontSet(), FontSet::Yellow);
    EXPECT_EQ(QApplication::focusWidget(), EditPaintBox);
}

TEST_F(SafeWindow, SaveExportAndPatchDialogsStartBesideTheRomWithItsName)
{
    OpenGoodRom();  // game.rom
    SaveRomAs(std::nullopt);
    EXPECT_EQ(Dialogs->Requests.back().StartFile, QFileInfo(RomPath).absoluteFilePath());
    Dialogs->SaveAnswers.push_back(std::nullopt);
    ExportBMP1->trigger();
    EXPECT_EQ(Dialogs->Requests.back().StartFile, QFileInfo(TempPath(QStringLiteral("game.bmp"))).absoluteFilePath());
    Dialogs->SaveAnswers.push_back(std::nullopt);
    Action("SavePatch1")->trigger();
    EXPECT_EQ(Dialogs->Requests.back().StartFile, QFileInfo(TempPath(QStringLiteral("game.bps"))).absoluteFilePath());
}

struct TSizeNoteCase {
    const char* Name;
    int Width, Height;
    const char* Message;  // empty: no message
};

void PrintTo(const TSizeNoteCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ImportSizeNote : public SafeWindow, public ::testing::WithParamInterface<TSizeNoteCase> {};

TEST_P(ImportSizeNote, SaysWhatWasTakenOfAPictureOfAnotherSize)
{
    const TSizeNoteCase& c = GetParam();
    OpenGoodRom();
    TBitmap32 picture(c.Width, c.Height);
    picture.Clear(GetColor(1));
    Import(WriteTempFile(QStringLiteral("sized.bmp"), EncodeBmp32(picture)));
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    if (std::string(c.Message).empty()) {
        EXPECT_TRUE(Dialogs->Messages.isEmpty());
    } else {
        EXPECT_EQ(Dialogs->Messages, QStringList{QString::fromLatin1(c.Message)});
    }
    EXPECT_EQ(S().Pixels(FontSet::Main).Pixel(0, 0), GetColor(1)) << "the import happened";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImportSizeNote,
    ::testing::Values(
        TSizeNoteCase{"Exact", 392, 14, ""},
        TSizeNoteCase{"MainOnly", 392, 7,
                      "The picture is 392 x 7 pixels, not 392 x 14. Main took its columns 0-391 of rows 0-6; Yellow "
                      "took nothing, as the picture has no row 7. Font pixels the picture does not reach keep their "
                      "colours."},
        TSizeNoteCase{"Smaller", 100, 10,
                      "The picture is 100 x 10 pixels, not 392 x 14. Main took its columns 0-99 of rows 0-6; Yellow "
                      "took its columns 0-99 of rows 7-9. Font pixels the picture does not reach keep their colours."},
        TSizeNoteCase{"Larger", 420, 16,
                      "The picture is 420 x 16 pixels, not 392 x 14. Main took its columns 0-391 of rows 0-6; Yellow "
                      "took its columns 0-367 of rows 7-13. What lies right of column 391 or below row 13 was left "
                      "out."},
        TSizeNoteCase{"OneRow", 1, 8,
                      "The picture is 1 x 8 pixels, not 392 x 14. Main took its column 0 of rows 0-6; Yellow took its "
                      "column 0 of row 7. Font pixels the picture does not reach keep their colours."}),
    [](const ::testing::TestParamInfo<TSizeNoteCase>& info) { return std::string(info.param.Name); });

TEST_F(SafeWindow, TheMenusHoldTheNewEntriesInOrderWithOneActionAKey)
{
    auto captions = [](const QMenu* menu) {
        QStringList list;
        for (const QAction* a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
        return list;
    };
    QStringList bar;
    for (const QAction* a : Form->menuBar()->actions())
        bar << a->text().remove(QLatin1Char('&'));
    EXPECT_EQ(bar, (QStringList{"File", "Font", "Edit", "View", "?"}));
    EXPECT_EQ(captions(File1->menu()),
              (QStringList{"Open ROM", "Close ROM", "Save ROM", "Save Patch…", "Save Patch Against…", "Exit"}));
    // Later entries (the text tools) follow these.
    EXPECT_EQ(captions(Font1->menu()).mid(0, 5),
              (QStringList{"Export BMP", "Import BMP", "-", "Find Next Colour Outside the Palette",
                           "Replace Colours Outside the Palette"}));
    auto* edit = Form->findChild<QMenu*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(captions(edit), (QStringList{"Undo", "Redo", "-", "Copy", "Copy Strip", "Paste", "Copy Glyph",
                                           "Paste at Pointer", "-", "Go to Column…"}));

    EXPECT_EQ(Action("FindUncoded1")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(Action("UndoKeys")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(Action("RedoKeys")->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                                 QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_EQ(Action("CopyKeys")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(Action("CopyStripKeys")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    EXPECT_EQ(Action("PasteKeys")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));

    // Each key belongs to one action or shortcut of the window: two would
    // be ambiguous, and neither would run.
    std::map<QString, int> owners;
    for (const QAction* a : Form->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            ++owners[k.toString()];
    for (const QShortcut* s : Form->findChildren<QShortcut*>())
        ++owners[s->key().toString()];
    for (const auto& [key, count] : owners)
        EXPECT_EQ(count, 1) << key.toStdString();

    // Only while editing, like Font.
    EXPECT_FALSE(edit->menuAction()->isEnabled());
    EXPECT_FALSE(Action("SavePatchAgainst1")->isEnabled());
    OpenGoodRom();
    EXPECT_TRUE(edit->menuAction()->isEnabled());
    EXPECT_TRUE(Action("SavePatchAgainst1")->isEnabled());
}

} // namespace

namespace {

// A set chosen with the arrow keys and Enter, a cell painted there, then
// Ctrl+Z: the keys go to the edit box, and the undo takes the painted cell
// back.
TEST_F(SafeWindow, UndoAfterASetChosenByKeysTakesThePaintBack)
{
    OpenGoodRom();
    ActivateForKeys();
    FontSetCombobox->lineEdit()->setFocus();
    Type(Qt::Key_Down);
    Type(Qt::Key_Return);
    ASSERT_EQ(S().ActiveFontSet(), FontSet::Yellow);
    const TColor32 before = S().Pixels(FontSet::Yellow).Pixel(2 + 7, 4);
    Type(before == Palette[1].Color ? Qt::Key_3 : Qt::Key_2);
    PaintCell(2, 4);
    ASSERT_NE(S().Pixels(FontSet::Yellow).Pixel(2 + 7, 4), before);
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(S().Pixels(FontSet::Yellow).Pixel(2 + 7, 4), before);
}

} // namespace
