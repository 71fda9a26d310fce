// The document and its recovery copies: a copy brings back exactly the
// unsaved document (pixels, maps, scene) as one step "Recover", also after a
// save under a new name and for a copier's dump; the keeper writes copies
// after a change, leaves the history alone, and removes its copies when
// there is nothing left to recover. Every copy goes to a temporary folder.
#include "editor/Recovery.h"
#include "editor/RecoveryKeeper.h"

#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// The keeper's timer and its thread's reports need an event loop.
void NeedEventLoop()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tests_editor";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NeedEventLoop();
        ASSERT_TRUE(Temp.isValid());
        Rom = MakeRom(ReleaseMK(), DefaultRomSize, 77u);
        SetHeaderChecksum(Rom, true);
        RomPath = Path("game.rom");
        WriteBytes(RomPath.toStdString(), Rom);
        Folder = Path("recovery");
    }
    QString Path(const QString& name) const { return Temp.filePath(name); }

    // A stroke over three cells in `code`, a glyph added to Main's map, and
    // the editor left on Yellow, upright, at column 40.
    static void Edit(TDocument& doc, int code)
    {
        doc.ScrollTo(30);
        doc.BeginStroke();
        doc.Paint(2, 3, GetColor(code));
        doc.Paint(3, 3, GetColor(code));
        doc.Paint(4, 5, GetColor(code));
        doc.EndStroke();
        doc.SetGlyph(FontSet::Main, TGlyph{U'Q', 40, 5, 6, 0});
        doc.SelectFontSet(FontSet::Yellow);
        doc.SetItalic(false);
        doc.ScrollTo(40);
        doc.BeginStroke();
        doc.Paint(1, 1, GetColor(code));
        doc.EndStroke();
    }

    static void ExpectSameDocument(const TDocument& a, const TDocument& b)
    {
        for (FontSet set : AllFontSets) {
            EXPECT_TRUE(a.Pixels(set) == b.Pixels(set)) << FontSetLayout(set).Name;
            ASSERT_EQ(a.Map(set) != nullptr, b.Map(set) != nullptr) << FontSetLayout(set).Name;
            if (a.Map(set)) {
                EXPECT_TRUE(*a.Map(set) == *b.Map(set)) << FontSetLayout(set).Name;
            }
        }
        EXPECT_EQ(a.ActiveFontSet(), b.ActiveFontSet());
        EXPECT_EQ(a.ItalicMode(), b.ItalicMode());
        EXPECT_EQ(a.CurPos(), b.CurPos());
    }

    // The copy written to a file and read back, as after a crash.
    TRecoveryCopy ThroughFile(const TRecoveryCopy& copy) const
    {
        const QString path = Folder + QStringLiteral("/through.recovery");
        WriteRecoveryCopy(path, copy);
        return ReadRecoveryCopy(path);
    }

    QTemporaryDir Temp;
    std::vector<std::uint8_t> Rom;
    QString RomPath, Folder;
};

TEST_F(RecoveryTest, RecoverBringsBackTheUnsavedDocumentAsOneStep)
{
    TDocument before;
    ASSERT_EQ(before.OpenRom(RomPath), TLoadOutcome::Loaded);
    TRecoveryKeeper keeper(before);
    Edit(before, 3);
    const TRecoveryCopy copy = ThroughFile(keeper.CopyNow());
    EXPECT_EQ(copy.RomPath, QFileInfo(RomPath).absoluteFilePath());

    TDocument after;
    ASSERT_EQ(after.OpenRom(RomPath), TLoadOutcome::Loaded);
    TDocument disk;
    ASSERT_EQ(disk.OpenRom(RomPath), TLoadOutcome::Loaded);
    Recover(after, copy);
    ExpectSameDocument(before, after);
    EXPECT_TRUE(after.Modified());
    EXPECT_EQ(after.History()->count(), 1);
    EXPECT_EQ(after.History()->undoText(), QStringLiteral("Recover"));

    after.Undo();
    EXPECT_FALSE(after.Modified());
    ExpectSameDocument(disk, after);
    after.Redo();
    ExpectSameDocument(before, after);

    // A save writes what a save of the document before would have: the
    // same name in two folders, so that the maps name the same page.
    ASSERT_TRUE(QDir().mkpath(Path("a")) && QDir().mkpath(Path("b")));
    before.SaveRom(Path("a/x.rom"));
    after.SaveRom(Path("b/x.rom"));
    for (const char* file : {"x.rom", "x.main.fnt", "x.main.png"})
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("a/") + QLatin1String(file)).toStdString()),
                  ReadBytes(Path(QStringLiteral("b/") + QLatin1String(file)).toStdString()))
            << file;
}

// The copy is made against the file on disk: after a save under a new name
// (and a Save Patch, which encodes without writing the ROM) it applies to
// the new file and brings back the document.
TEST_F(RecoveryTest, ACopyAfterASaveUnderANewNameAppliesToThatFile)
{
    TDocument before;
    ASSERT_EQ(before.OpenRom(RomPath), TLoadOutcome::Loaded);
    TRecoveryKeeper keeper(before);
    Edit(before, 3);
    const QString saved = Path("saved.rom");
    before.SaveRom(saved);
    Edit(before, 5);
    before.SavePatch(Path("work.bps"), TPatchFormat::Bps);
    before.RemoveGlyph(FontSet::Main, U'Q');
    const TRecoveryCopy copy = ThroughFile(keeper.CopyNow());
    EXPECT_EQ(copy.RomPath, QFileInfo(saved).absoluteFilePath());
    EXPECT_FALSE(RomFileMismatch(copy, ReadBytes(saved.toStdString())));

    TDocument after;
    ASSERT_EQ(after.OpenRom(saved), TLoadOutcome::Loaded);
    Recover(after, copy);
    ExpectSameDocument(before, after);
    before.SaveRom(Path("before.rom"));
    after.SaveRom(Path("after.rom"));
    EXPECT_EQ(ReadBytes(Path("before.rom").toStdString()), ReadBytes(Path("after.rom").toStdString()));
}

TEST_F(RecoveryTest, ACopiersDumpAndPixelsWithoutACodeComeBackExactly)
{
    const QString dump = Path("dump.smc");
    WriteBytes(dump.toStdString(), MakeCopierDump(Rom, 5u));
    TDocument before;
    ASSERT_EQ(before.OpenRom(dump), TLoadOutcome::Loaded);
    TRecoveryKeeper keeper(before);
    Edit(before, 7);
    before.BeginStroke();
    before.Paint(5, 2, 0xFF123456u);  // a colour without a code
    before.Paint(6, 2, GetColor(2) & 0x80FFFFFFu);  // a code's colour, another alpha
    before.EndStroke();
    const TRecoveryCopy copy = ThroughFile(keeper.CopyNow());
    EXPECT_EQ(copy.KeptPixels.size(), 2u);

    TDocument after;
    ASSERT_EQ(after.OpenRom(dump), TLoadOutcome::Loaded);
    Recover(after, copy);
    ExpectSameDocument(before, after);
}

TEST_F(RecoveryTest, RecoverRefusesAnotherFileAndChangesNothing)
{
    TDocument before;
    ASSERT_EQ(before.OpenRom(RomPath), TLoadOutcome::Loaded);
    TRecoveryKeeper keeper(before);
    Edit(before, 3);
    const TRecoveryCopy copy = keeper.CopyNow();

    std::vector<std::uint8_t> other = Rom;
    other[100] ^= 0xFF;
    const QString otherPath = Path("other.rom");
    WriteBytes(otherPath.toStdString(), other);
    TDocument after;
    ASSERT_EQ(after.OpenRom(otherPath), TLoadOutcome::Loaded);
    const TBitmap32 main = after.Pixels(FontSet::Main);
    EXPECT_THROW(Recover(after, copy), EInputError);
    EXPECT_EQ(after.History()->count(), 0);
    EXPECT_TRUE(after.Pixels(FontSet::Main) == main);
    EXPECT_EQ(after.Map(FontSet::Main), nullptr);

    TDocument closed;
    EXPECT_THROW(Recover(closed, copy), EInputError);
}

// ---- the keeper ------------------------------------------------------------

class KeeperTest : public RecoveryTest {
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        ASSERT_EQ(Doc.OpenRom(RomPath), TLoadOutcome::Loaded);
        Keeper = std::make_unique<TRecoveryKeeper>(Doc);
        Keeper->SetFolder(Folder);
        Keeper->SetDelay(30);
    }
    void TearDown() override { Keeper.reset(); }

    // Waits for the keeper's timer and its thread.
    bool WaitForCopy()
    {
        QSignalSpy written(Keeper.get(), &TRecoveryKeeper::CopyWritten);
        return written.wait(5000);
    }
    QString CopyPath() const { return RecoveryCopyPath(RomPath, Folder); }

    TDocument Doc;
    std::unique_ptr<TRecoveryKeeper> Keeper;
};

TEST_F(KeeperTest, WritesACopyAfterAChangeWithoutTouchingTheHistory)
{
    EXPECT_FALSE(Keeper->CopyDue());
    Edit(Doc, 3);
    const int index = Doc.History()->index();
    const int count = Doc.History()->count();
    ASSERT_TRUE(WaitForCopy());
    EXPECT_EQ(Doc.History()->index(), index);
    EXPECT_EQ(Doc.History()->count(), count);
    EXPECT_TRUE(Doc.Modified());
    EXPECT_FALSE(Keeper->CopyDue());

    TDocument after;
    ASSERT_EQ(after.OpenRom(RomPath), TLoadOutcome::Loaded);
    Recover(after, ReadRecoveryCopy(CopyPath()));
    ExpectSameDocument(Doc, after);
}

// A cell merged into an open stroke is no new step, but it is a change.
TEST_F(KeeperTest, CellsPaintedAfterACopyInTheSameStrokeAreCopiedToo)
{
    Doc.BeginStroke();
    Doc.Paint(2, 2, GetColor(4));
    Keeper->WriteNow();
    Doc.Paint(3, 2, GetColor(4));
    EXPECT_TRUE(Keeper->CopyDue());
    Keeper->WriteNow();
    Doc.EndStroke();
    TDocument after;
    ASSERT_EQ(after.OpenRom(RomPath), TLoadOutcome::Loaded);
    Recover(after, ReadRecoveryCopy(CopyPath()));
    ExpectSameDocument(Doc, after);
}

TEST_F(KeeperTest, NothingIsWrittenWithoutUnsavedChanges)
{
    Edit(Doc, 3);
    while (Doc.Modified())
        Doc.Undo();
    Keeper->WriteNow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(CopyPath()));
}

TEST_F(KeeperTest, ItsCopyGoesWhenNothingIsLeftToRecover)
{
    const auto written = [this] {
        Edit(Doc, int(Doc.History()->count() % 9) + 1);
        Keeper->WriteNow();
        return QFileInfo::exists(CopyPath());
    };
    const auto gone = [this] {
        Keeper->Flush();
        return !QFileInfo::exists(CopyPath());
    };
    ASSERT_TRUE(written());
    Doc.SaveRom(RomPath);
    EXPECT_TRUE(gone()) << "after a save";

    ASSERT_TRUE(written());
    Keeper->Discard();
    EXPECT_TRUE(gone()) << "after Discard";
    Keeper->WriteNow();
    EXPECT_TRUE(gone()) << "nothing new to copy after Discard";

    ASSERT_TRUE(written());
    Doc.CloseRom();
    EXPECT_TRUE(gone()) << "after Close ROM";
}

TEST_F(KeeperTest, ACopyPutOffForLaterIsPutAsideNotWrittenOver)
{
    ASSERT_TRUE(QDir().mkpath(Folder));
    WriteBytes(CopyPath().toStdString(), {1, 2, 3});  // a copy of an earlier session
    Edit(Doc, 3);
    Keeper->WriteNow();
    const QStringList copies = RecoveryCopiesOf(RomPath, Folder);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0], CopyPath());
    EXPECT_EQ(ReadBytes(copies[1].toStdString()), (std::vector<std::uint8_t>{1, 2, 3}));
    Doc.SaveRom(RomPath);
    Keeper->Flush();
    EXPECT_EQ(RecoveryCopiesOf(RomPath, Folder), QStringList{copies[1]});
}

} // namespace
