// Saves that fail on the way to the disk, over every way the program writes
// a user's file: Save ROM and Export BMP in the window (dialogs answered
// through the seam) and `quillfont import` as a process. For each surface
// and each fault:
//   * the file already there keeps its bytes, and no temporary is left in
//     the folder (the folder is listed before and after);
//   * the user is told: one error text in the window, status 2 and the
//     message on stderr from quillfont;
//   * the editor's state is as it was before the command;
//   * lifting the fault and saving again writes exactly what the first
//     attempt should have written, so nothing was lost.
//
// The faults: the target folder does not exist; the target is a folder; the
// disk fills up part-way, early or with only a short tail left to write
// (the file size limit RLIMIT_FSIZE, with SIGXFSZ ignored so that the write
// fails instead of killing the process); the folder is read-only for a user
// who is not root (mode 0555, written as user and group 65534, "nobody").
//
// The window runs in this process, so its two process-wide faults are set
// for the length of one command and then lifted: the size limit with
// setrlimit, the user with seteuid/setegid, which keep root as the saved ID
// to return to. quillfont gets them in its own process, between fork and
// exec.
#include "AppFixture.h"

#include "exchange/Exchange.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"
#include "support/ScopedFaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class TSurface { SaveRom, ExportBmp, QuillfontImport };
enum class TFault { FolderMissing, TargetIsFolder, DiskFullEarly, DiskFullNearEnd, ReadOnlyFolder };

struct TFailedSaveCase {
    const char* Name;
    TSurface Surface;
    TFault Fault;
};

// The row's name in test listings.
void PrintTo(const TFailedSaveCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TFailedSaveCase FailedSaveCases[] = {
    {"SaveRom_FolderMissing", TSurface::SaveRom, TFault::FolderMissing},
    {"SaveRom_TargetIsFolder", TSurface::SaveRom, TFault::TargetIsFolder},
    {"SaveRom_DiskFullEarly", TSurface::SaveRom, TFault::DiskFullEarly},
    {"SaveRom_DiskFullNearEnd", TSurface::SaveRom, TFault::DiskFullNearEnd},
    {"SaveRom_ReadOnlyFolder", TSurface::SaveRom, TFault::ReadOnlyFolder},
    {"ExportBmp_FolderMissing", TSurface::ExportBmp, TFault::FolderMissing},
    {"ExportBmp_TargetIsFolder", TSurface::ExportBmp, TFault::TargetIsFolder},
    {"ExportBmp_DiskFullEarly", TSurface::ExportBmp, TFault::DiskFullEarly},
    {"ExportBmp_DiskFullNearEnd", TSurface::ExportBmp, TFault::DiskFullNearEnd},
    {"ExportBmp_ReadOnlyFolder", TSurface::ExportBmp, TFault::ReadOnlyFolder},
    {"Quillfont_FolderMissing", TSurface::QuillfontImport, TFault::FolderMissing},
    {"Quillfont_TargetIsFolder", TSurface::QuillfontImport, TFault::TargetIsFolder},
    {"Quillfont_DiskFullEarly", TSurface::QuillfontImport, TFault::DiskFullEarly},
    {"Quillfont_DiskFullNearEnd", TSurface::QuillfontImport, TFault::DiskFullNearEnd},
    {"Quillfont_ReadOnlyFolder", TSurface::QuillfontImport, TFault::ReadOnlyFolder},
};

// How much of a file of `size` bytes fits on the "full disk": 8 KiB, far
// into neither file written here (a ROM image of 512 KiB, a BMP of 22006
// bytes); or all but the last 4 KiB, so that only a short tail is missing.
constexpr bool IsDiskFull(TFault fault) { return fault == TFault::DiskFullEarly || fault == TFault::DiskFullNearEnd; }
rlim_t FittingBytes(TFault fault, std::size_t size)
{
    return fault == TFault::DiskFullEarly ? 8 * 1024 : rlim_t(size - 4 * 1024);
}

// Every entry below `folder`, with its size, so that a leftover temporary
// or a changed file shows up as a difference.
std::map<std::string, qint64> ListFolder(const QString& folder)
{
    std::map<std::string, qint64> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries[QDir(folder).relativeFilePath(info.filePath()).toStdString()] = info.isDir() ? -1 : info.size();
    }
    return entries;
}

std::string Describe(const std::map<std::string, qint64>& entries)
{
    std::string text;
    for (const auto& [name, size] : entries)
        text += "\n  " + name + (size < 0 ? "/" : " " + std::to_string(size));
    return text;
}

// The quillfont the build made (the build tells us where), or where
// $QUILLFONT says.
QString QuillfontPath()
{
    const QString fromEnv = qEnvironmentVariable("QUILLFONT");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(QUILLFONT_EXE);
}

struct TProcessResult {
    bool Started = false;
    int Status = -1;
    bool NormalExit = false;
    QString Out, Err;
};

class FailedSave : public AppFixture, public ::testing::WithParamInterface<TFailedSaveCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        // nobody must be able to reach the folders below; the inputs are
        // readable by anyone.
        ASSERT_EQ(chmod(QFile::encodeName(TempDir.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(RomPath).constData(), 0644), 0);
    }

    void TearDown() override
    {
        // Writable again, so that the temporary folder can go.
        if (!outFolder_.isEmpty())
            chmod(QFile::encodeName(outFolder_).constData(), 0755);
        AppFixture::TearDown();
    }

    // Lays out the fault for a target file named `name` and returns the
    // target. Sets watched_, the folder to list, and old_, the bytes the
    // target holds before the command (none when it is no file).
    QString PrepareFault(TFault fault, const QString& name, const std::vector<std::uint8_t>& oldBytes)
    {
        outFolder_ = TempPath(QStringLiteral("out"));
        switch (fault) {
        case TFault::FolderMissing:
            watched_ = TempDir.path();
            return TempPath(QStringLiteral("missing/") + name);
        case TFault::TargetIsFolder: {
            EXPECT_TRUE(QDir().mkpath(outFolder_ + QLatin1Char('/') + name));
            WriteBytes((outFolder_ + QLatin1Char('/') + name + QStringLiteral("/inside.txt")).toStdString(), {1, 2, 3});
            watched_ = outFolder_;
            return outFolder_ + QLatin1Char('/') + name;
        }
        case TFault::DiskFullEarly:
        case TFault::DiskFullNearEnd:
        case TFault::ReadOnlyFolder: {
            EXPECT_TRUE(QDir().mkpath(outFolder_));
            const QString target = outFolder_ + QLatin1Char('/') + name;
            WriteBytes(target.toStdString(), oldBytes);
            old_ = oldBytes;
            if (fault == TFault::ReadOnlyFolder) {
                // The user's own file, in a folder they may not write to.
                if (geteuid() == 0) {
                    EXPECT_EQ(chown(QFile::encodeName(target).constData(), kNobody, kNogroup), 0);
                }
                EXPECT_EQ(chmod(QFile::encodeName(outFolder_).constData(), 0555), 0);
            }
            watched_ = outFolder_;
            return target;
        }
        }
        return {};
    }

    // The error text the user must see, with the reason the system gives:
    // the file size limit that stands for a full disk fails the write with
    // EFBIG, "File too large".
    static QString ExpectedError(TFault fault, const QString& target)
    {
        const QString created = QStringLiteral("Cannot create file \"%1\". ").arg(QFileInfo(target).absoluteFilePath());
        switch (fault) {
        case TFault::FolderMissing: return created + QStringLiteral("No such file or directory");
        case TFault::TargetIsFolder: return created + QStringLiteral("Is a directory");
        case TFault::DiskFullEarly:
        case TFault::DiskFullNearEnd: return QStringLiteral("Stream write error: File too large");
        case TFault::ReadOnlyFolder: return created + QStringLiteral("Permission denied");
        }
        return {};
    }

    // Runs `command`, which writes `size` bytes, with the fault's
    // process-wide part in force.
    void WithFault(TFault fault, std::size_t size, const std::function<void()>& command)
    {
        if (IsDiskFull(fault)) {
            TScopedDiskFull full(FittingBytes(fault, size));
            ASSERT_TRUE(full.Active()) << std::strerror(errno);
            command();
        } else if (fault == TFault::ReadOnlyFolder && geteuid() == 0) {
            // Root writes anywhere; a user who is not root is needed.
            TScopedNobody nobody;
            if (!nobody.Active())
                GTEST_SKIP() << "cannot act as user 65534 here: " << std::strerror(errno);
            command();
        } else {
            command();
        }
    }

    // The checks every row shares, once the fault is lifted.
    void ExpectNothingLost(const QString& target, TFault fault, const std::map<std::string, qint64>& listingBefore)
    {
        const std::map<std::string, qint64> listingAfter = ListFolder(watched_);
        EXPECT_EQ(listingAfter, listingBefore) << "before:" << Describe(listingBefore) << "\nafter:" << Describe(listingAfter);
        if (!old_.empty()) {
            EXPECT_EQ(ReadBytes(target.toStdString()), old_) << "the file already there was changed";
        }
        if (fault == TFault::FolderMissing) {
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).path())) << "the missing folder was created";
        }
        if (fault == TFault::TargetIsFolder) {
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_EQ(ReadBytes((target + QStringLiteral("/inside.txt")).toStdString()),
                      (std::vector<std::uint8_t>{1, 2, 3}));
        }
    }

    // Where the retry writes: the same file once the fault is gone, or a
    // good place when the target itself was the problem.
    QString RetryTarget(TFault fault, const QString& target, const QString& name) const
    {
        return IsDiskFull(fault) || fault == TFault::ReadOnlyFolder ? target
                                                                             : TempPath(QStringLiteral("retry-") + name);
    }

    // quillfont writing `size` bytes, with the fault's process-wide part,
    // or none.
    TProcessResult RunQuillfont(const QStringList& args, std::optional<TFault> fault = std::nullopt, std::size_t size = 0)
    {
        TProcessResult r;
        QProcess process;
        const bool diskFull = fault && IsDiskFull(*fault);
        const rlim_t fitting = diskFull ? FittingBytes(*fault, size) : 0;
        const bool nobody = fault == TFault::ReadOnlyFolder && geteuid() == 0;
        process.setChildProcessModifier([diskFull, fitting, nobody] {
            // In the child, between fork and exec: only system calls here.
            if (diskFull) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fitting;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(120);
            } else if (nobody) {
                if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)
                    _exit(121);
            }
        });
        process.start(QuillfontPath(), args);
        r.Started = process.waitForStarted();
        if (!r.Started)
            return r;
        process.waitForFinished(-1);
        r.NormalExit = process.exitStatus() == QProcess::NormalExit;
        r.Status = process.exitCode();
        r.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
        r.Err = QString::fromLocal8Bit(process.readAllStandardError());
        return r;
    }

    void RunWindowRow(const TFailedSaveCase& c);
    void RunQuillfontRow(const TFailedSaveCase& c);

    QString outFolder_;
    QString watched_;
    std::vector<std::uint8_t> old_;
};

void FailedSave::RunWindowRow(const TFailedSaveCase& c)
{
    const bool save = c.Surface == TSurface::SaveRom;
    const QString name = save ? QStringLiteral("game.rom") : QStringLiteral("fonts.bmp");
    auto runCommand = [&](const QString& path) {
        Dialogs->SaveAnswers.push_back(path);
        if (save)
            QTest::mouseClick(Button3, Qt::LeftButton);
        else
            ExportBMP1->trigger();
    };

    OpenGoodRom();
    ASSERT_TRUE(Panel11->isEnabled());
    // The file the user is about to replace: the ROM as opened, or the
    // fonts as they were exported before this session's painting.
    const std::vector<std::uint8_t> oldBytes =
        save ? RomBytes : EncodeBmp32(BuildExchangePicture(Form->Document().Fonts().FontBitmap(FontSet::Main), Form->Document().Fonts().FontBitmap(FontSet::Yellow)));

    // Painting, still only in the work strip. A good write of it first:
    // that applies the strip (and, for the ROM, encodes the image), so the
    // failed write below meets the state a good one would leave.
    PickPen(2);
    for (int i = 0; i < 6; ++i)
        PaintCell(i + 2, i % 7);
    const QString before = TempPath(QStringLiteral("before-") + name);
    runCommand(before);
    ASSERT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(QLatin1Char('\n')).toStdString();
    const std::vector<std::uint8_t> good = ReadBytes(before.toStdString());
    ASSERT_NE(good, oldBytes) << "the painting must make the new file differ from the old one";
    const QString target = PrepareFault(c.Fault, name, oldBytes);
    const std::map<std::string, qint64> listing = ListFolder(watched_);
    const TEditorSnapshot snapshot = Snapshot();

    WithFault(c.Fault, good.size(), [&] { runCommand(target); });
    if (HasFatalFailure() || IsSkipped())
        return;

    EXPECT_EQ(Dialogs->Errors.join(QLatin1Char('\n')).toStdString(), ExpectedError(c.Fault, target).toStdString())
        << "the one error the user must see";
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    ExpectSameEditor(snapshot, Snapshot());
    ExpectNothingLost(target, c.Fault, listing);
    EXPECT_TRUE(Panel11->isEnabled()) << "the window left its editing state";

    // Nothing was lost: without the fault the same command writes the same
    // bytes the good write did.
    const QString retry = RetryTarget(c.Fault, target, name);
    runCommand(retry);
    EXPECT_EQ(Dialogs->Errors.size(), 1) << Dialogs->Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadBytes(retry.toStdString()), good);
}

void FailedSave::RunQuillfontRow(const TFailedSaveCase& c)
{
    const QString exe = QuillfontPath();
    if (!QFileInfo(exe).isExecutable())
        GTEST_SKIP() << "quillfont is not built at " << exe.toStdString() << " (set QUILLFONT to its path)";

    // A picture of both sets that differs from the ROM's fonts.
    TBitmap32 main(392, 7), yellow(368, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 392; ++x)
            main.SetPixel(x, y, GetColor((x + y) % 3 == 0 ? 1 : 15));
        for (int x = 0; x < 368; ++x)
            yellow.SetPixel(x, y, GetColor((x * y) % 4 == 0 ? 12 : 0));
    }
    const QString picture = WriteTempFile(QStringLiteral("fonts.bmp"), EncodeBmp32(BuildExchangePicture(main, yellow)));
    ASSERT_EQ(chmod(QFile::encodeName(picture).constData(), 0644), 0);
    const QString name = QStringLiteral("game.rom");

    // What a good import writes.
    const QString before = TempPath(QStringLiteral("before-") + name);
    const TProcessResult first = RunQuillfont({QStringLiteral("import"), RomPath, picture, QStringLiteral("-o"), before});
    ASSERT_TRUE(first.Started) << exe.toStdString();
    ASSERT_EQ(first.Status, 0) << first.Err.toStdString();
    const std::vector<std::uint8_t> good = ReadBytes(before.toStdString());
    ASSERT_NE(good, RomBytes);

    const QString target = PrepareFault(c.Fault, name, RomBytes);
    const std::map<std::string, qint64> listing = ListFolder(watched_);

    const TProcessResult r
        = RunQuillfont({QStringLiteral("import"), RomPath, picture, QStringLiteral("-o"), target}, c.Fault, good.size());
    ASSERT_TRUE(r.Started);
    ASSERT_TRUE(r.NormalExit) << "quillfont did not exit normally (killed by a signal?)";
    EXPECT_EQ(r.Status, 2) << r.Err.toStdString();
    // quillfont names the file where the error text does not already.
    const QString named = IsDiskFull(c.Fault) ? target + QStringLiteral(": ") : QString();
    EXPECT_EQ(r.Err.toStdString(),
              ("quillfont: " + named + ExpectedError(c.Fault, target) + QLatin1Char('\n')).toStdString());
    EXPECT_EQ(r.Out.toStdString(), "") << "nothing may be reported as written";
    ExpectNothingLost(target, c.Fault, listing);
    EXPECT_EQ(ReadBytes(RomPath.toStdString()), RomBytes) << "the input ROM changed";

    const QString retry = RetryTarget(c.Fault, target, name);
    if (c.Fault == TFault::ReadOnlyFolder && geteuid() != 0) {
        ASSERT_EQ(chmod(QFile::encodeName(outFolder_).constData(), 0755), 0);
    }
    const TProcessResult again = RunQuillfont({QStringLiteral("import"), RomPath, picture, QStringLiteral("-o"), retry});
    EXPECT_EQ(again.Status, 0) << again.Err.toStdString();
    EXPECT_EQ(ReadBytes(retry.toStdString()), good);
}

TEST_P(FailedSave, LeavesTheOldFileNoTemporaryAndTheEditorAsTheyWere)
{
    const TFailedSaveCase& c = GetParam();
    if (c.Surface == TSurface::QuillfontImport)
        RunQuillfontRow(c);
    else
        RunWindowRow(c);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedSave, ::testing::ValuesIn(FailedSaveCases),
                         [](const ::testing::TestParamInfo<TFailedSaveCase>& info) { return std::string(info.param.Name); });

} // namespace
