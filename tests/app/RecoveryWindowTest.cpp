// Recovery copies as a user meets them: the editor killed with SIGKILL after
// painting and a map edit, started again, recovers exactly what it had;
// Discard and Later; a copy whose ROM file changed; a damaged copy; a save,
// a Discard and the window's close. Every copy lives in a temporary folder.
#include "AppFixture.h"

#include "RecoveryOffer.h"
#include "RecoveryScript.h"
#include "editor/Recovery.h"
#include "editor/RecoveryKeeper.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <csignal>

namespace {

class RecoveryWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Folder = TempPath(QStringLiteral("recovery"));
        Form->Recovery().SetFolder(Folder);
    }

    QString CopyPath(const QString& rom) const { return RecoveryCopyPath(rom, Folder); }

    // An earlier session's copy for `rom`: its edit (PaintAndEditTheMap) in
    // a window of its own, the copy written and the window gone unsaved.
    // Returns that window's pixels and maps, as a save would have written.
    std::unique_ptr<TMainForm> EarlierSession(const QString& rom)
    {
        auto seam = std::make_unique<TScriptedDialogs>();
        auto form = std::make_unique<TMainForm>(std::move(seam));
        form->Recovery().SetFolder(Folder);
        form->OpenRomFile(rom);
        PaintAndEditTheMap(*form);
        form->Recovery().Keeper().WriteNow();
        return form;
    }

    static std::vector<std::uint8_t> SavedBytes(TMainForm& form, const QString& file)
    {
        form.Document().SaveRom(file);
        return ReadBytes(file.toStdString());
    }

    QString Folder;
};

std::vector<std::uint8_t> Bytes(const QString& file)
{
    return ReadBytes(file.toStdString());
}

// A logout or `kill` (SIGTERM) with unsaved changes: the editor ends at
// once, its copy kept; no question waits for a user who is gone.
TEST_F(RecoveryWindowTest, SigtermWritesTheCopyAndEndsWithoutAsking)
{
    const QString data = TempPath(QStringLiteral("data"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), TempPath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), TempPath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(RECOVERY_CHILD_EXE), {RomPath});
    ASSERT_TRUE(editor.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && editor.waitForReadyRead(30000))
        out += editor.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("written ")) << out.constData() << editor.readAllStandardError().constData();
    const QString copy = QString::fromLocal8Bit(out.mid(8).trimmed());

    ::kill(pid_t(editor.processId()), SIGTERM);
    const bool ended = editor.waitForFinished(10000);
    if (!ended)
        editor.kill();
    ASSERT_TRUE(ended) << "the editor waited after SIGTERM";
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(copy)) << "the copy of the unsaved changes stays for the next start";
}

TEST_F(RecoveryWindowTest, TheEditorKilledAfterPaintingIsRecoveredExactly)
{
    // The editor as a user starts it, with the ROM named, in a home of its own.
    const QString home = TempPath(QStringLiteral("home"));
    const QString data = TempPath(QStringLiteral("data"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), TempPath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(RECOVERY_CHILD_EXE), {RomPath});
    ASSERT_TRUE(editor.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && editor.waitForReadyRead(30000))
        out += editor.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("written ")) << out.constData() << editor.readAllStandardError().constData();
    ::kill(pid_t(editor.processId()), SIGKILL);
    ASSERT_TRUE(editor.waitForFinished());
    EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);

    // Its one copy is in its application data folder.
    QStringList copies;
    for (QDirIterator it(data, {QStringLiteral("*.recovery")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        copies << it.next();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0], QString::fromLocal8Bit(out.mid(8).trimmed()));
    EXPECT_EQ(QFileInfo(copies[0]).dir().dirName(), QStringLiteral("recovery"));

    // What a save before the kill would have written: the same edit, here.
    TMainForm expected(std::make_unique<TScriptedDialogs>());
    expected.Recovery().SetFolder(TempPath(QStringLiteral("unused")));
    expected.OpenRomFile(RomPath);
    const TBitmap32 diskMain = expected.Document().Pixels(FontSet::Main);
    const TBitmap32 diskYellow = expected.Document().Pixels(FontSet::Yellow);
    PaintAndEditTheMap(expected);

    // Started again: at the start every copy is offered.
    Form->Recovery().SetFolder(QFileInfo(copies[0]).absolutePath());
    Dialogs->RecoveryAnswers = {TRecoveryAnswer::Recover};
    Form->Recovery().OfferAtStart();
    ASSERT_EQ(Dialogs->RecoveryQuestions.size(), 1);
    EXPECT_TRUE(Dialogs->RecoveryQuestions[0].startsWith(
        QStringLiteral("Unsaved changes to %1 from ").arg(QDir::toNativeSeparators(QFileInfo(RomPath).absoluteFilePath()))))
        << Dialogs->RecoveryQuestions[0].toStdString();
    EXPECT_TRUE(Dialogs->RecoveryQuestions[0].endsWith(QStringLiteral(" were recovered.")));
    ASSERT_TRUE(Form->Document().Editing());
    EXPECT_TRUE(Form->isWindowModified());
    TDocument& doc = Form->Document();
    for (FontSet set : AllFontSets)
        EXPECT_TRUE(doc.Pixels(set) == expected.Document().Pixels(set)) << FontSetLayout(set).Name;
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_TRUE(*doc.Map(FontSet::Main) == *expected.Document().Map(FontSet::Main));
    EXPECT_EQ(doc.ActiveFontSet(), FontSet::Yellow);
    EXPECT_EQ(doc.CurPos(), 44);
    // The views show it (the painted cells in the edit window).
    ExpectEditBoxMatchesState();
    ExpectOverviewMatchesState();

    // One Undo takes the recovery back.
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Recover"));
    Form->Undo1Click();
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == diskMain);
    EXPECT_TRUE(doc.Pixels(FontSet::Yellow) == diskYellow);
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
    Form->Redo1Click();

    // Save writes what the save before the kill would have, and the copy goes.
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("a"))) && QDir().mkpath(TempPath(QStringLiteral("b"))));
    const QString after = TempPath(QStringLiteral("a/saved.rom"));
    const QString before = TempPath(QStringLiteral("b/saved.rom"));
    SaveRomAs(after);
    EXPECT_FALSE(doc.Modified());
    expected.Document().SaveRom(before);
    EXPECT_EQ(Bytes(after), Bytes(before));
    EXPECT_EQ(Bytes(DefaultGlyphMapPath(after, FontSet::Main)), Bytes(DefaultGlyphMapPath(before, FontSet::Main)));
    Form->Recovery().Keeper().Flush();
    EXPECT_FALSE(QFileInfo::exists(copies[0]));
}

TEST_F(RecoveryWindowTest, DiscardRemovesTheCopyAndLaterKeepsIt)
{
    struct TCase {
        TRecoveryAnswer Answer;
        bool Kept;
    };
    for (const TCase c : {TCase{TRecoveryAnswer::Discard, false}, TCase{TRecoveryAnswer::Later, true}}) {
        SCOPED_TRACE(c.Kept ? "Later" : "Discard");
        EarlierSession(RomPath);
        ASSERT_TRUE(QFileInfo::exists(CopyPath(RomPath)));
        ASSERT_NO_FATAL_FAILURE(CreateWindow());
        Form->Recovery().SetFolder(Folder);
        Dialogs->RecoveryAnswers = {c.Answer};
        OpenGoodRom();
        EXPECT_EQ(Dialogs->RecoveryQuestions.size(), 1);
        // The ROM as it is on disk.
        ASSERT_TRUE(Form->Document().Editing());
        EXPECT_FALSE(Form->Document().Modified());
        EXPECT_EQ(Form->Document().Map(FontSet::Main), nullptr);
        EXPECT_EQ(QFileInfo::exists(CopyPath(RomPath)), c.Kept);
        CloseRom();  // no changes: a copy the user put off stays
        Form->Recovery().Keeper().Flush();
        EXPECT_EQ(QFileInfo::exists(CopyPath(RomPath)), c.Kept);
    }
}

TEST_F(RecoveryWindowTest, ACopyForAChangedRomAsksForTheRomItWasMadeFrom)
{
    auto earlier = EarlierSession(RomPath);
    const QString backup = WriteTempFile(QStringLiteral("backup.rom"), RomBytes);
    std::vector<std::uint8_t> changed = RomBytes;
    changed[100] ^= 0xFF;
    WriteBytes(RomPath.toStdString(), changed);

    // The changed file is not the one: refused, and the copy is kept.
    Dialogs->RecoveryAnswers = {TRecoveryAnswer::Recover};
    Dialogs->OpenAnswers = {RomPath, RomPath};
    QTest::mouseClick(Button1, Qt::LeftButton);
    ASSERT_EQ(Dialogs->RecoveryQuestions.size(), 1);
    EXPECT_TRUE(Dialogs->RecoveryQuestions[0].contains(QStringLiteral("The ROM file has changed since: it has 524288 bytes, CRC-32 ")))
        << Dialogs->RecoveryQuestions[0].toStdString();
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_TRUE(Dialogs->Errors[0].contains(QStringLiteral("is not the ROM file the changes were made to")));
    EXPECT_TRUE(QFileInfo::exists(CopyPath(RomPath)));
    EXPECT_FALSE(Form->Document().Modified());

    // The backup is: recovered into it, then saved under a new name.
    CloseRom();
    const QString recovered = TempPath(QStringLiteral("recovered.rom"));
    Dialogs->RecoveryAnswers = {TRecoveryAnswer::Recover};
    Dialogs->OpenAnswers = {RomPath, backup};
    Dialogs->SaveAnswers = {recovered};
    QTest::mouseClick(Button1, Qt::LeftButton);
    EXPECT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_EQ(Dialogs->Requests.back().Name, QStringLiteral("SaveDialog1"));
    EXPECT_EQ(Form->Document().RomPath(), recovered);
    EXPECT_FALSE(Form->Document().Modified());
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("b"))));
    EXPECT_EQ(Bytes(recovered), SavedBytes(*earlier, TempPath(QStringLiteral("b/recovered.rom"))));
    EXPECT_EQ(Bytes(backup), RomBytes) << "the ROM the copy was made from stays as it was";
    Form->Recovery().Keeper().Flush();
    EXPECT_FALSE(QFileInfo::exists(CopyPath(RomPath)));
}

TEST_F(RecoveryWindowTest, ADamagedCopyIsReportedWithItsPathAndKept)
{
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString copy = CopyPath(RomPath);
    WriteBytes(copy.toStdString(), std::vector<std::uint8_t>(40, 'x'));
    OpenGoodRom();
    EXPECT_TRUE(Dialogs->RecoveryQuestions.isEmpty());
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_TRUE(Dialogs->Errors[0].contains(QDir::toNativeSeparators(copy))) << Dialogs->Errors[0].toStdString();
    EXPECT_TRUE(Form->Document().Editing());
    EXPECT_EQ(Bytes(copy), std::vector<std::uint8_t>(40, 'x'));
}

TEST_F(RecoveryWindowTest, TheCopyIsWrittenAtTheCloseAndGoesWithASaveOrADiscard)
{
    OpenGoodRom();
    PickPen(4);
    PaintCell(3, 3);
    ASSERT_TRUE(Form->Document().Modified());
    // Closing the window writes the copy before it asks.
    Dialogs->UnsavedAnswers = {TUnsavedAnswer::Cancel};
    Form->close();
    EXPECT_TRUE(QFileInfo::exists(CopyPath(RomPath)));
    EXPECT_TRUE(Form->Document().Modified());

    SaveRomAs(RomPath);
    Form->Recovery().Keeper().Flush();
    EXPECT_FALSE(QFileInfo::exists(CopyPath(RomPath)));

    PaintCell(4, 3);
    Form->Recovery().Keeper().WriteNow();
    ASSERT_TRUE(QFileInfo::exists(CopyPath(RomPath)));
    Dialogs->UnsavedAnswers = {TUnsavedAnswer::Discard};
    CloseRom();
    Form->Recovery().Keeper().Flush();
    EXPECT_FALSE(QFileInfo::exists(CopyPath(RomPath)));
}

TEST_F(RecoveryWindowTest, HelpSaysWhereCopiesAreKept)
{
    auto* entry = Form->findChild<QAction*>(QStringLiteral("RecoveryCopies1"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Recovery copies are kept in %1.").arg(QDir::toNativeSeparators(Folder))));
}

} // namespace
