// Recovery copies: the file format (built here field by field from the
// layout RecoveryCopy.h documents, so that the encoder is checked against
// the layout and not against itself), damaged copies refused with their
// texts, the safe write, the names and folder of copies, and a document's
// pixels through a copy and back.
#include "exchange/Patch.h"
#include "exchange/RecoveryCopy.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/PatchApplier.h"
#include "support/RomFactory.h"
#include "support/ScopedFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ZlibCrc(const Bytes& b, std::size_t n)
{
    return std::uint32_t(crc32_z(crc32_z(0, nullptr, 0), b.data(), n));
}

// ---- the layout, field by field ---------------------------------------------

struct TRawPixel {
    std::uint8_t Set;
    std::uint16_t Column;
    std::uint8_t Row;
    std::uint32_t Color;
};

struct TRawMap {
    std::uint8_t Flag = 0;
    std::string Text;
    std::optional<std::uint32_t> Length;  // none: the text's
};

// Every field as stored, so that a case can store any value; lengths,
// counts and the file's size default to the true ones.
struct TRawCopy {
    std::string Magic = "Quillmarch recovery copy\n";
    std::uint32_t Format = 1;
    std::optional<std::uint64_t> Size;
    std::string Path = "/roms/game.rom";
    std::optional<std::uint32_t> PathLength;
    std::uint64_t RomSize = 524288;
    std::uint32_t RomCrc = 0xC0FFEE01;
    std::uint8_t Set = 0;
    std::uint8_t Italic = 0;
    std::uint32_t Position = 0;
    std::int64_t Time = 1700000000;
    std::array<TRawMap, 2> Maps;
    std::vector<TRawPixel> Kept;
    std::optional<std::uint32_t> KeptCount;
    Bytes Patch = {'B', 'P', 'S', '1', 1, 2, 3};
    std::optional<std::uint32_t> PatchLength;
};

void Put(Bytes& b, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        b.push_back(std::uint8_t(value >> (8 * i)));
}

void PutText(Bytes& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
}

Bytes Build(const TRawCopy& c)
{
    Bytes b;
    PutText(b, c.Magic);
    Put(b, c.Format, 4);
    const std::size_t sizeAt = b.size();
    Put(b, 0, 8);
    Put(b, c.PathLength.value_or(std::uint32_t(c.Path.size())), 4);
    PutText(b, c.Path);
    Put(b, c.RomSize, 8);
    Put(b, c.RomCrc, 4);
    Put(b, c.Set, 1);
    Put(b, c.Italic, 1);
    Put(b, c.Position, 4);
    Put(b, std::uint64_t(c.Time), 8);
    for (const TRawMap& m : c.Maps) {
        Put(b, m.Flag, 1);
        if (m.Flag == 1) {
            Put(b, m.Length.value_or(std::uint32_t(m.Text.size())), 4);
            PutText(b, m.Text);
        }
    }
    Put(b, c.KeptCount.value_or(std::uint32_t(c.Kept.size())), 4);
    for (const TRawPixel& p : c.Kept) {
        Put(b, p.Set, 1);
        Put(b, p.Column, 2);
        Put(b, p.Row, 1);
        Put(b, p.Color, 4);
    }
    Put(b, c.PatchLength.value_or(std::uint32_t(c.Patch.size())), 4);
    b.insert(b.end(), c.Patch.begin(), c.Patch.end());
    const std::uint64_t size = c.Size.value_or(b.size() + 4);
    for (int i = 0; i < 8; ++i)
        b[sizeAt + std::size_t(i)] = std::uint8_t(size >> (8 * i));
    Put(b, ZlibCrc(b, b.size()), 4);
    return b;
}

const char kMainMap[] = "info face=\"Main\" size=7\nchars count=1\nchar id=65 x=7 y=0 width=5 height=7 xadvance=6\n";

// A copy with every field set, and the same copy as raw fields.
TRecoveryCopy FullCopy()
{
    TRecoveryCopy copy;
    copy.RomPath = QStringLiteral("/home/j\u00FCrgen/Spiele/Quill march (1).rom");
    copy.Rom = {1048576 + 512, 0x89ABCDEF};
    copy.Patch = MakeBps(Bytes(300, 7), Bytes(300, 9));
    copy.KeptPixels = {{FontSet::Main, 391, 0, 0x80E8E4E8}, {FontSet::Main, 3, 6, 0xFF010203},
                       {FontSet::Yellow, 0, 0, 0x00000000}};
    copy.Maps[0] = kMainMap;
    copy.Set = FontSet::Yellow;
    copy.Italic = true;
    copy.EditPosition = 367;
    copy.TimeUtc = MaxRecoveryTime;
    return copy;
}

TRawCopy FullRaw()
{
    TRawCopy raw;
    raw.Path = "/home/j\xC3\xBCrgen/Spiele/Quill march (1).rom";
    raw.RomSize = 1048576 + 512;
    raw.RomCrc = 0x89ABCDEF;
    raw.Patch = MakeBps(Bytes(300, 7), Bytes(300, 9));
    raw.Kept = {{0, 391, 0, 0x80E8E4E8}, {0, 3, 6, 0xFF010203}, {1, 0, 0, 0}};
    raw.Maps[0] = {1, kMainMap, std::nullopt};
    raw.Set = 1;
    raw.Italic = 1;
    raw.Position = 367;
    raw.Time = MaxRecoveryTime;
    return raw;
}

const QString kName = QStringLiteral("c.recovery");

std::string RefusalOf(const Bytes& bytes)
{
    try {
        DecodeRecoveryCopy(bytes, kName);
    } catch (const EInputError& e) {
        return e.what();
    }
    return "(decoded)";
}

std::string Damaged(const std::string& why)
{
    return "The recovery copy \"c.recovery\" is damaged: " + why + ".";
}

// ---- the format ---------------------------------------------------------

TEST(RecoveryCopy, EncodesEachFieldWhereTheLayoutPutsItAndDecodesToTheSameCopy)
{
    const TRecoveryCopy copy = FullCopy();
    const Bytes bytes = EncodeRecoveryCopy(copy);
    EXPECT_EQ(bytes, Build(FullRaw()));
    EXPECT_EQ(DecodeRecoveryCopy(bytes, kName), copy);

    // A map present but empty is not a map that is missing; the least of
    // every number.
    TRecoveryCopy sparse;
    sparse.RomPath = QStringLiteral("r");
    sparse.Maps[1] = std::string();
    const Bytes sparseBytes = EncodeRecoveryCopy(sparse);
    TRawCopy raw;
    raw.Path = "r";
    raw.RomSize = 0;
    raw.RomCrc = 0;
    raw.Time = 0;
    raw.Patch.clear();
    raw.Maps[1] = {1, "", std::nullopt};
    EXPECT_EQ(sparseBytes, Build(raw));
    const TRecoveryCopy back = DecodeRecoveryCopy(sparseBytes, kName);
    EXPECT_EQ(back, sparse);
    EXPECT_FALSE(back.Maps[0].has_value());
    EXPECT_TRUE(back.Maps[1].has_value());
}

TEST(RecoveryCopy, CopiesThatCannotBeReadBackAreNotEncoded)
{
    const struct {
        const char* Name;
        std::function<void(TRecoveryCopy&)> Change;
    } cases[] = {
        {"no path", [](TRecoveryCopy& c) { c.RomPath.clear(); }},
        {"path too long", [](TRecoveryCopy& c) { c.RomPath = QString(16385, QLatin1Char('a')); }},
        {"ROM too large", [](TRecoveryCopy& c) { c.Rom.Size = std::uint64_t(MaxRomFileSize) + 1; }},
        {"position past the set", [](TRecoveryCopy& c) { c.EditPosition = 368; }},
        {"negative position", [](TRecoveryCopy& c) { c.EditPosition = -1; }},
        {"time before 1970", [](TRecoveryCopy& c) { c.TimeUtc = -1; }},
        {"pixel outside", [](TRecoveryCopy& c) { c.KeptPixels[2].Row = 7; }},
        {"pixels out of order", [](TRecoveryCopy& c) { std::swap(c.KeptPixels[0], c.KeptPixels[1]); }},
    };
    for (const auto& c : cases) {
        TRecoveryCopy copy = FullCopy();
        c.Change(copy);
        EXPECT_THROW(EncodeRecoveryCopy(copy), EInternalError) << c.Name;
    }
}

struct TDamageCase {
    const char* Name;
    std::function<Bytes()> Bytes_;
    std::string Text;
};

TEST(RecoveryCopy, DamagedCopiesAreRefusedWithWhatIsWrong)
{
    const Bytes good = Build(FullRaw());
    const std::size_t n = good.size();
    auto raw = [](const std::function<void(TRawCopy&)>& change) {
        return [change] {
            TRawCopy r = FullRaw();
            change(r);
            return Build(r);
        };
    };
    auto changed = [&good](const std::function<void(Bytes&)>& change) {
        return [&good, change] {
            Bytes b = good;
            change(b);
            return b;
        };
    };
    const std::string notACopy =
        "\"c.recovery\" is no recovery copy: it does not begin with the line \"Quillmarch recovery copy\".";
    const TDamageCase cases[] = {
        {"cut short", changed([](Bytes& b) { b.resize(b.size() - 10); }),
         Damaged("it is cut short: it has " + std::to_string(n - 10) + " of its " + std::to_string(n) + " bytes")},
        {"cut after the magic line", changed([](Bytes& b) { b.resize(27); }),
         Damaged("it is cut short: it has only 27 bytes")},
        {"cut inside the magic line", changed([](Bytes& b) { b.resize(10); }),
         Damaged("it is cut short: it has only 10 bytes")},
        {"empty", [] { return Bytes(); }, notACopy},
        {"a flipped byte in the patch", changed([](Bytes& b) { b[b.size() - 8] ^= 0x01; }),
         Damaged("its checksum does not match its content")},
        {"a flipped byte in the path", changed([](Bytes& b) { b[45] ^= 0x20; }),
         Damaged("its checksum does not match its content")},
        {"a flipped byte in the checksum", changed([](Bytes& b) { b.back() ^= 0x80; }),
         Damaged("its checksum does not match its content")},
        {"wrong magic", raw([](TRawCopy& r) { r.Magic = "Quillmarch recovery copx\n"; }), notACopy},
        {"magic without its line end", raw([](TRawCopy& r) { r.Magic = "Quillmarch recovery copy "; }), notACopy},
        {"a picture", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}; }, notACopy},
        {"two bytes appended", changed([](Bytes& b) { b.push_back(0); b.push_back(0); }),
         Damaged("it has 2 bytes after its end (it says it has " + std::to_string(n) + ")")},
        {"format 2", raw([](TRawCopy& r) { r.Format = 2; }),
         "The recovery copy \"c.recovery\" is in format 2; this editor reads format 1."},
        {"format 0, cut short", changed([](Bytes& b) { b[25] = 0; b.resize(40); }),
         "The recovery copy \"c.recovery\" is in format 0; this editor reads format 1."},
        {"path past its limit", raw([](TRawCopy& r) { r.Path = std::string(16385, 'a'); }),
         Damaged("its ROM path is 16385 bytes long, more than 16384")},
        {"path past the end", raw([](TRawCopy& r) { r.PathLength = 16000; }),
         Damaged("its ROM path runs past its end")},
        {"empty path", raw([](TRawCopy& r) { r.Path.clear(); }), Damaged("its ROM path is empty")},
        {"path not UTF-8", raw([](TRawCopy& r) { r.Path = "/roms/\xFF.rom"; }),
         Damaged("its ROM path is not valid UTF-8")},
        {"path with a zero byte", raw([](TRawCopy& r) { r.Path = std::string("/roms/a\0b.rom", 13); }),
         Damaged("its ROM path holds a zero byte")},
        {"ROM size past the limit", raw([](TRawCopy& r) { r.RomSize = 268435457; }),
         Damaged("its ROM size is 268435457 bytes, more than the 268435456 this editor reads")},
        {"set 2", raw([](TRawCopy& r) { r.Set = 2; }), Damaged("its set is 2 (0 is Main, 1 Yellow)")},
        {"italic 2", raw([](TRawCopy& r) { r.Italic = 2; }), Damaged("its italic view is 2 (0 or 1)")},
        {"position past the Yellow set", raw([](TRawCopy& r) { r.Position = 368; }),
         Damaged("its edit window position is 368, past the 368 columns of the Yellow set")},
        {"time before 1970", raw([](TRawCopy& r) { r.Time = -1; }),
         Damaged("its time is -1, outside 0 .. 253402300799 seconds from 1970")},
        {"map flag 2", raw([](TRawCopy& r) { r.Maps[1].Flag = 2; }), Damaged("its Yellow map flag is 2 (0 or 1)")},
        {"map past its limit", raw([](TRawCopy& r) { r.Maps[1] = {1, "x", 16777217}; }),
         Damaged("its Yellow map is 16777217 bytes long, more than 16777216")},
        {"map past the end", raw([](TRawCopy& r) { r.Maps[0].Length = 100000; }),
         Damaged("its Main map runs past its end")},
        {"more kept pixels than both sets have", raw([](TRawCopy& r) { r.KeptCount = 5321; }),
         Damaged("it has 5321 kept pixels, more than the 5320 of both sets")},
        {"kept pixels past the end", raw([](TRawCopy& r) { r.KeptCount = 5000; }),
         Damaged("its kept pixels run past its end")},
        {"kept pixel in set 3", raw([](TRawCopy& r) { r.Kept[1].Set = 3; }),
         Damaged("its kept pixel 1 is in set 3 (0 is Main, 1 Yellow)")},
        {"kept pixel past the Yellow set", raw([](TRawCopy& r) { r.Kept[2].Column = 368; }),
         Damaged("its kept pixel 2 (column 368, row 0) lies outside the Yellow set")},
        {"kept pixel below the set", raw([](TRawCopy& r) { r.Kept[0].Row = 7; }),
         Damaged("its kept pixel 0 (column 391, row 7) lies outside the Main set")},
        {"kept pixels out of order", raw([](TRawCopy& r) { std::swap(r.Kept[0], r.Kept[1]); }),
         Damaged("its kept pixel 1 is out of order or given twice")},
        {"a kept pixel twice", raw([](TRawCopy& r) { r.Kept[1] = r.Kept[0]; }),
         Damaged("its kept pixel 1 is out of order or given twice")},
        {"patch past its limit", raw([](TRawCopy& r) { r.PatchLength = std::uint32_t(MaxRecoveryPatchBytes + 1); }),
         Damaged("its patch is " + std::to_string(MaxRecoveryPatchBytes + 1) + " bytes long, more than "
                 + std::to_string(MaxRecoveryPatchBytes))},
        {"patch past the end", raw([](TRawCopy& r) { r.PatchLength = std::uint32_t(r.Patch.size() + 1); }),
         Damaged("its patch runs past its end")},
        {"a byte after the patch", raw([](TRawCopy& r) { r.PatchLength = std::uint32_t(r.Patch.size() - 1); }),
         Damaged("it has 1 byte after its patch")},
    };
    ASSERT_EQ(RefusalOf(good), "(decoded)");
    for (const auto& c : cases)
        EXPECT_EQ(RefusalOf(c.Bytes_()), c.Text) << c.Name;
}

// ---- reading and writing files ----------------------------------------------

class RecoveryFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir dir_;
};

TEST_F(RecoveryFiles, AWrittenCopyReadsBackAndItsFolderIsMade)
{
    const QString path = Path(QStringLiteral("new/recovery/game-0123456789abcdef.recovery"));
    const TRecoveryCopy copy = FullCopy();
    WriteRecoveryCopy(path, copy);
    EXPECT_EQ(ReadRecoveryCopy(path), copy);
    EXPECT_EQ(ReadBytes(path.toStdString()), Build(FullRaw()));
    EXPECT_EQ(Entries(Path(QStringLiteral("new/recovery"))), QStringList{QFileInfo(path).fileName()});

    // A second write replaces the first.
    TRecoveryCopy second = copy;
    second.Maps[1] = "info face=\"Yellow\"\n";
    second.TimeUtc = 5;
    WriteRecoveryCopy(path, second);
    EXPECT_EQ(ReadRecoveryCopy(path), second);
}

TEST_F(RecoveryFiles, ReadingNamesTheFileAndRefusesOneTooLargeUnread)
{
    const QString missing = Path(QStringLiteral("none.recovery"));
    try {
        ReadRecoveryCopy(missing);
        ADD_FAILURE() << "no refusal";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    }

    const QString damaged = Path(QStringLiteral("damaged.recovery"));
    Bytes bytes = Build(FullRaw());
    bytes[60] ^= 4;
    WriteBytes(damaged.toStdString(), bytes);
    try {
        ReadRecoveryCopy(damaged);
        ADD_FAILURE() << "no refusal";
    } catch (const EInputError& e) {
        EXPECT_EQ(std::string(e.what()), "The recovery copy \"" + damaged.toStdString()
                                             + "\" is damaged: its checksum does not match its content.");
    }

    // Sparse: no byte of it is stored, and none may be read.
    const QString huge = Path(QStringLiteral("huge.recovery"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(MaxRecoveryCopyBytes + 1));
    file.close();
    try {
        ReadRecoveryCopy(huge);
        ADD_FAILURE() << "no refusal";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("more than the " + std::to_string(MaxRecoveryCopyBytes) + " bytes"),
                  std::string::npos)
            << e.what();
    }
}

// The faults a write meets. A full disk is this process's file size limit;
// a folder the user may not write to needs a user who is not root.
enum class TWriteFault { DiskFullEarly, DiskFullNearEnd, ReadOnlyFolder };

class RecoveryWriteFault : public RecoveryFiles, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(RecoveryWriteFault, AFailedWriteLeavesThePreviousCopyWhole)
{
    const QString folder = Path(QStringLiteral("recovery"));
    const QString path = folder + QStringLiteral("/game-0123456789abcdef.recovery");
    const TRecoveryCopy previous = FullCopy();
    WriteRecoveryCopy(path, previous);
    const Bytes before = ReadBytes(path.toStdString());

    // A newer copy far larger than the previous one (a long patch).
    TRecoveryCopy newer = previous;
    newer.Patch = MakeBps(Bytes(200000, 1), Bytes(200000, 2));
    const std::size_t newSize = EncodeRecoveryCopy(newer).size();

    std::string error;
    auto write = [&] {
        try {
            WriteRecoveryCopy(path, newer);
        } catch (const EFileError& e) {
            error = e.what();
        }
    };
    switch (GetParam()) {
    case TWriteFault::DiskFullEarly:
    case TWriteFault::DiskFullNearEnd: {
        TScopedDiskFull full(GetParam() == TWriteFault::DiskFullEarly ? 4096 : rlim_t(newSize - 100));
        ASSERT_TRUE(full.Active()) << std::strerror(errno);
        write();
        break;
    }
    case TWriteFault::ReadOnlyFolder: {
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        if (geteuid() == 0) {
            TScopedNobody nobody;
            if (!nobody.Active())
                GTEST_SKIP() << "cannot act as user 65534 here: " << std::strerror(errno);
            write();
        } else {
            write();
        }
        chmod(QFile::encodeName(folder).constData(), 0755);
        break;
    }
    }

    const std::string expected = GetParam() == TWriteFault::ReadOnlyFolder
                                     ? "Cannot create file \"" + path.toStdString() + "\". Permission denied"
                                     : "Stream write error: File too large";
    EXPECT_EQ(error, expected);
    EXPECT_EQ(ReadBytes(path.toStdString()), before);
    EXPECT_EQ(ReadRecoveryCopy(path), previous);
    EXPECT_EQ(Entries(folder), QStringList{QFileInfo(path).fileName()}) << "a temporary file was left";

    // Once the fault is gone the newer copy goes in.
    WriteRecoveryCopy(path, newer);
    EXPECT_EQ(ReadRecoveryCopy(path), newer);
}

INSTANTIATE_TEST_SUITE_P(RecoveryCopy, RecoveryWriteFault,
                         ::testing::Values(TWriteFault::DiskFullEarly, TWriteFault::DiskFullNearEnd,
                                           TWriteFault::ReadOnlyFolder),
                         [](const ::testing::TestParamInfo<TWriteFault>& info) {
                             switch (info.param) {
                             case TWriteFault::DiskFullEarly: return std::string("DiskFullEarly");
                             case TWriteFault::DiskFullNearEnd: return std::string("DiskFullNearEnd");
                             case TWriteFault::ReadOnlyFolder: return std::string("ReadOnlyFolder");
                             }
                             return std::string();
                         });

// ---- names and the folder ---------------------------------------------------

TEST_F(RecoveryFiles, OneNameAFileReadableAndTheSameByEveryPathToIt)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("roms/sub"))));
    const QString rom = Path(QStringLiteral("roms/My Game (v1.1).rom"));
    WriteBytes(rom.toStdString(), {1, 2, 3});
    ASSERT_TRUE(QFile::link(rom, Path(QStringLiteral("link.rom"))));

    const QString name = RecoveryFileName(rom);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^My_Game__v1\\.1_-[0-9a-f]{16}\\.recovery$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(RecoveryFileName(Path(QStringLiteral("roms/sub/../My Game (v1.1).rom"))), name);
    EXPECT_EQ(RecoveryFileName(Path(QStringLiteral("link.rom"))), name);

    // Another file of the same name elsewhere, and a ROM that is gone.
    const QString other = Path(QStringLiteral("roms/sub/My Game (v1.1).rom"));
    WriteBytes(other.toStdString(), {1, 2, 3});
    EXPECT_NE(RecoveryFileName(other), name);
    const QString gone = Path(QStringLiteral("roms/gone.rom"));
    EXPECT_EQ(RecoveryFileName(Path(QStringLiteral("roms/sub/../gone.rom"))), RecoveryFileName(gone));
    EXPECT_TRUE(RecoveryFileName(gone).startsWith(QStringLiteral("gone-")));

    // A long name is cut, a name of nothing readable still has a stem.
    EXPECT_EQ(RecoveryFileName(Path(QString(60, QLatin1Char('x')) + QStringLiteral(".rom"))).size(),
              40 + 1 + 16 + 9);
    EXPECT_TRUE(RecoveryFileName(Path(QStringLiteral(".rom"))).startsWith(QStringLiteral("rom-")));
    EXPECT_EQ(RecoveryCopyPath(rom, QStringLiteral("/copies")), QStringLiteral("/copies/") + name);
}

TEST_F(RecoveryFiles, TheFolderIsUnderTheApplicationDataAndListsOnlyCopies)
{
    QStandardPaths::setTestModeEnabled(true);
    EXPECT_EQ(RecoveryFolder(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery"));
    QStandardPaths::setTestModeEnabled(false);

    const QString folder = Path(QStringLiteral("recovery"));
    EXPECT_TRUE(ListRecoveryCopies(folder).isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dir.recovery")));
    for (const char* name : {"b-1.recovery", "a-2.recovery", "notes.txt", "c.recovery.tmp", ".hidden.recovery"})
        WriteBytes((folder + QLatin1Char('/') + QLatin1String(name)).toStdString(), {0});
    EXPECT_EQ(ListRecoveryCopies(folder),
              QStringList({folder + QStringLiteral("/.hidden.recovery"), folder + QStringLiteral("/a-2.recovery"),
                           folder + QStringLiteral("/b-1.recovery")}));
}

// ---- a document through a copy -------------------------------------------------

class RecoveryImage : public RecoveryFiles {
protected:
    // Writes `file` as game.rom and loads it, as the editor opens a ROM.
    void Open(const Bytes& file)
    {
        file_ = file;
        WriteBytes(Path(QStringLiteral("game.rom")).toStdString(), file);
        ASSERT_EQ(LoadFont(data_, Path(QStringLiteral("game.rom"))).Outcome, TLoadOutcome::Loaded);
    }
    // Another code's colour for the pixel.
    static TColor32 OtherCode(TColor32 color) { return GetColor(*GetColorHEX(color) == 1 ? 6 : 1); }

    Bytes file_;
    TFontData data_;
};

TEST_F(RecoveryImage, APaintedDocumentComesBackExactlyAndTheDataIsLeftAlone)
{
    for (const bool interleaved : {false, true}) {
        SCOPED_TRACE(interleaved ? "interleaved" : "plain");
        Bytes plain = MakeRom(ReleaseMK(), DefaultRomSize, 3);
        SetHeaderChecksum(plain);
        Open(interleaved ? MakeCopierDump(plain, 4) : plain);
        const TFontData before = data_;

        TBitmap32 main = data_.FontBitmap(FontSet::Main);
        TBitmap32 yellow = data_.FontBitmap(FontSet::Yellow);
        main.SetPixel(10, 2, OtherCode(main.Pixel(10, 2)));                         // a coded change
        const TColor32 translucent = (main.Pixel(20, 0) & 0x00FFFFFF) | 0x80000000;  // its code, half alpha
        main.SetPixel(20, 0, translucent);
        yellow.SetPixel(5, 6, Color32(1, 2, 3));                                     // no code
        yellow.SetPixel(367, 0, OtherCode(yellow.Pixel(367, 0)));

        TRecoveryCopy copy;
        StoreRecoveryImage(copy, data_, main, yellow);

        EXPECT_EQ(copy.Rom.Size, file_.size());
        EXPECT_EQ(copy.Rom.Crc32, ZlibCrc(file_, file_.size()));
        EXPECT_EQ(copy.KeptPixels, (std::vector<TKeptPixel>{{FontSet::Main, 20, 0, translucent},
                                                            {FontSet::Yellow, 5, 6, Color32(1, 2, 3)}}));

        // The patch, applied by the tests' own applier: the changed codes,
        // the pixel without a code as the ROM had it, and the checksum
        // recomputed, as a save would.
        const TPatchFacts facts = TinyBps(plain, copy.Patch);
        const Bytes& image = facts.Target;
        ASSERT_EQ(image.size(), plain.size());
        const TRelease& mk = ReleaseMK();
        EXPECT_EQ(GetColor(FontNibble(image, mk, FontSet::Main, 10, 2)), main.Pixel(10, 2));
        EXPECT_EQ(FontNibble(image, mk, FontSet::Main, 20, 0), FontNibble(plain, mk, FontSet::Main, 20, 0));
        EXPECT_EQ(FontNibble(image, mk, FontSet::Yellow, 5, 6), FontNibble(plain, mk, FontSet::Yellow, 5, 6));
        EXPECT_EQ(GetColor(FontNibble(image, mk, FontSet::Yellow, 367, 0)), yellow.Pixel(367, 0));
        Bytes expected = plain;
        SetFontNibble(expected, mk, FontSet::Main, 10, 2, *GetColorHEX(main.Pixel(10, 2)));
        SetFontNibble(expected, mk, FontSet::Yellow, 367, 0, *GetColorHEX(yellow.Pixel(367, 0)));
        SetHeaderChecksum(expected);
        EXPECT_TRUE(image == expected);

        const TRecoveredImage recovered = RecoverImage(copy, data_);
        EXPECT_TRUE(recovered.Image == image);
        EXPECT_TRUE(recovered.Sets[0] == main);
        EXPECT_TRUE(recovered.Sets[1] == yellow);

        // The document's data is as it was: no save, no encode.
        EXPECT_TRUE(data_.OpenedImage() == before.OpenedImage());
        EXPECT_TRUE(data_.RomImage() == before.RomImage());
        EXPECT_TRUE(data_.FontBitmap(FontSet::Main) == before.FontBitmap(FontSet::Main));
        EXPECT_TRUE(data_.FontBitmap(FontSet::Yellow) == before.FontBitmap(FontSet::Yellow));
        EXPECT_EQ(OpenedRomFileIdentity(data_), copy.Rom);
        EXPECT_EQ(RomFileMismatch(copy, file_), std::nullopt);
    }
}

TEST_F(RecoveryImage, AnotherRomIsNamedByItsSizeAndCrcAndRefused)
{
    const Bytes rom = MakeRom(ReleaseG(), DefaultRomSize, 5);
    Open(rom);
    TBitmap32 main = data_.FontBitmap(FontSet::Main);
    main.SetPixel(0, 0, OtherCode(main.Pixel(0, 0)));
    TRecoveryCopy copy;
    StoreRecoveryImage(copy, data_, main, data_.FontBitmap(FontSet::Yellow));

    Bytes changed = rom;
    changed[1000] ^= 1;
    char expected[200];
    std::snprintf(expected, sizeof expected, "it has 524288 bytes, CRC-32 %08X; the copy was made from 524288 bytes, "
                  "CRC-32 %08X", unsigned(ZlibCrc(changed, changed.size())), unsigned(ZlibCrc(rom, rom.size())));
    EXPECT_EQ(RomFileMismatch(copy, changed), std::optional<std::string>(expected));
    Bytes longer = rom;
    longer.push_back(0);
    EXPECT_NE(RomFileMismatch(copy, longer)->find("it has 524289 bytes"), std::string::npos);

    // Applied to the changed ROM, the patch itself refuses: its source CRC.
    Open(changed);
    try {
        RecoverImage(copy, data_);
        ADD_FAILURE() << "no refusal";
    } catch (const EInputError& e) {
        EXPECT_NE(std::string(e.what()).find("The patch was made for another ROM image"), std::string::npos)
            << e.what();
    }
}

TEST_F(RecoveryImage, APatchThatDoesNotMakeARomOfTheReleaseIsRefused)
{
    const Bytes rom = MakeRom(ReleaseMK(), DefaultRomSize, 6);
    Open(rom);
    const struct {
        const char* Name;
        Bytes Target;
        const char* Text;
    } cases[] = {
        {"release G's serial", [&] { Bytes b = rom; std::copy_n(MakeRom(ReleaseG(), 400, 1).begin() + 387, 7, b.begin() + 387); return b; }(),
         "The recovery copy's patch does not make a ROM image of release MK, serial \"MK-1569\"."},
        {"cut before the fonts", Bytes(rom.begin(), rom.begin() + 1000),
         "The recovery copy's patch does not make a ROM image of release MK, serial \"MK-1569\"."},
    };
    for (const auto& c : cases) {
        TRecoveryCopy copy;
        copy.Patch = MakeBps(rom, c.Target);
        try {
            RecoverImage(copy, data_);
            ADD_FAILURE() << "no refusal: " << c.Name;
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.Text) << c.Name;
        }
    }
}

} // namespace
