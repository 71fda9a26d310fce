// Opening and saving ROM images through real files in a temporary folder.
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares as unequal, so it gives false and needs no length
    // check.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Abs(const QString& path)
{
    // The error messages quote the absolute path, so the expected text must be built the same way.
    // The file need not exist for this.
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// Each test starts with a G image loaded in `data` and the same bytes kept in `rom`, so a test can
// tell both what a load replaced and what a refusal left alone. If SetUp fails an ASSERT, the test
// body is not run.
class RomFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rom = MakeRom(ReleaseG(), DefaultRomSize, 77, TFontFill::AllCodes);
        ASSERT_EQ(LoadFontFromImage(data, rom).Outcome, TLoadOutcome::Loaded);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Hidden entries are listed too, so that a temporary file left behind by a failed save shows
    // even under a dot name.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // A refused load leaves the fixture's load whole.
    void ExpectLoadedStateKept()
    {
        EXPECT_TRUE(data.Loaded());
        // The whole image is compared, not just its size, so a load that wrote part of a refused
        // file into it shows.
        EXPECT_TRUE(data.RomImage() == rom);
        EXPECT_EQ(data.FontOffset(FontSet::Main), ReleaseG().MainFontOffset);
    }

    QTemporaryDir dir;
    std::vector<std::uint8_t> rom;
    TFontData data;
};

TEST_F(RomFile, OpenAndSaveGiveTheSameFile)
{
    // The other release and another size than the fixture's image, so that nothing of the G load
    // can pass for the result.
    const auto other = MakeRom(ReleaseMK(), DefaultRomSize + 3, 78, TFontFill::AllCodes);
    WriteBytes(Path("in.rom").toStdString(), other);
    ASSERT_EQ(LoadFont(data, Path("in.rom")).Outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(data.Loaded());
    // MK's Main offset; the fixture's G load had 449864 here.
    EXPECT_EQ(data.FontOffset(FontSet::Main), 450622);
    // Saved under a second name, so the comparison reads what the save wrote and not the file that
    // was opened.
    WriteFont(data, Path("out.rom"));
    EXPECT_TRUE(ReadBytes(Path("out.rom").toStdString()) == other);
}

TEST_F(RomFile, UnopenablePathsAreFileErrors)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const char* name : {"missing.rom", "nofolder/x.rom", "folder"}) {
        const QString path = Path(name);
        try {
            LoadFont(data, path);
            ADD_FAILURE() << "no error for " << name;
        } catch (const EFileError& e) {
            // Just the start of the message is fixed: what follows the path is printed on failure
            // but not compared.
            EXPECT_TRUE(StartsWith(e.what(), "Cannot open file \"" + Abs(path) + "\". ")) << e.what();
        }
        // Checked inside the loop, so a failure is tied to the path that caused it and does not
        // carry over unseen to the next.
        ExpectLoadedStateKept();
    }
}

TEST_F(RomFile, OversizedFileIsRefusedBeforeReading)
{
    QFile big(Path("big.rom"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxRomFileSize + 1));  // sparse: no data is written
    big.close();
    try {
        LoadFont(data, Path("big.rom"));
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        // The smallest size over the limit gives the same error type and opening words as a path
        // that cannot be opened.
        EXPECT_TRUE(StartsWith(e.what(), "Cannot open file \"" + Abs(Path("big.rom")) + "\". ")) << e.what();
    }
    ExpectLoadedStateKept();
}

TEST_F(RomFile, EmptyFileIsWrongRom)
{
    WriteBytes(Path("empty.rom").toStdString(), {});
    const TLoadResult result = LoadFont(data, Path("empty.rom"));
    // An empty file can be read, so it is no EFileError: it comes back as a result with a
    // description, and nothing is thrown.
    EXPECT_EQ(result.Outcome, TLoadOutcome::WrongRom);
    EXPECT_EQ(result.Serial, "");
    EXPECT_EQ(result.Details, "0 bytes, too short to hold a serial");
    ExpectLoadedStateKept();
}

// The open's buffer is not zeroed before the read: what it holds must be the
// file, every byte of it, whatever the size (the odd 4 MiB + 3 ends inside a
// read's piece).
TEST_F(RomFile, TheImageReadIsTheFileByteForByte)
{
    // Nothing, a single byte, and an odd size well above DefaultRomSize, so that both ends of the
    // range of reads are covered.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4 * 1024 * 1024 + 3)}) {
        SCOPED_TRACE(size);
        // Below 394 bytes (387 + 7) a complete serial does not fit, so plain bytes are used. The
        // value is not zero, so that bytes left at zero would show.
        const Bytes file = size < 394 ? Bytes(size, 0xA5) : MakeRom(ReleaseMK(), size, 81, TFontFill::AllCodes);
        WriteBytes(Path("read.rom").toStdString(), file);
        const TRomBytes read = ReadWholeImageFile(Path("read.rom"), MaxRomFileSize);
        EXPECT_EQ(read.size(), size);
        EXPECT_TRUE(read == file);
    }
    // A copy is a buffer of its own.
    const TRomBytes original = ReadWholeImageFile(Path("read.rom"), MaxRomFileSize);
    // The file still holds the last size of the loop, so index 0 exists. Flipping a byte of the
    // copy must not reach the original; a shared buffer would fail the next check.
    TRomBytes copy = original;
    copy[0] ^= 0xFF;
    EXPECT_NE(copy[0], original[0]);
    EXPECT_THROW(ReadWholeImageFile(Path("missing.rom"), MaxRomFileSize), EFileError);
    // The second argument is the largest size accepted. The file is far over 1000 bytes, and it
    // must be refused, not cut to the limit.
    EXPECT_THROW(ReadWholeImageFile(Path("read.rom"), 1000), EFileError);
}

TEST_F(RomFile, SavingUnderARegularFileFailsAndLeavesNothing)
{
    const std::vector<std::uint8_t> plain = {1, 2, 3};
    WriteBytes(Path("plain").toStdString(), plain);
    // The parent of the target is a regular file, so no file can be created below it.
    const QString target = Path("plain/out.rom");
    try {
        WriteFont(data, target);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Cannot create file \"" + Abs(target) + "\". ")) << e.what();
    }
    // The folder holds what it held before the save, with no partial or temporary file beside it,
    // and the file in the way keeps its three bytes.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("plain")});
    EXPECT_TRUE(ReadBytes(Path("plain").toStdString()) == plain);
}

TEST_F(RomFile, SavingOntoAFolderFails)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The folder must survive as a folder: a save that removes its target first, or leaves a
    // temporary file next to it, fails the two checks below.
    EXPECT_THROW(WriteFont(data, Path("folder")), EFileError);
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("folder")});
}

TEST_F(RomFile, SavingOverAnExistingFileReplacesIt)
{
    // Longer than the image, so a write that does not truncate shows.
    const auto old = MakeRom(ReleaseMK(), DefaultRomSize * 2, 79);
    WriteBytes(Path("target.rom").toStdString(), old);
    WriteFont(data, Path("target.rom"));
    // Equal to the fixture's image in length and content, so no tail of the longer old file
    // remains.
    EXPECT_TRUE(ReadBytes(Path("target.rom").toStdString()) == rom);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target.rom")});
}

TEST_F(RomFile, FailedEncodeWritesNoFile)
{
    const auto old = MakeRom(ReleaseMK(), 1000, 80);
    WriteBytes(Path("target.rom").toStdString(), old);
    // Neither colour has a code. Columns 4 and 5 share a byte, since an even column is the high
    // half and the odd one after it the low half, so neither half of that byte can be encoded.
    data.FontBitmap(FontSet::Main).SetPixel(4, 4, Color32(1, 1, 1));
    data.FontBitmap(FontSet::Main).SetPixel(5, 4, Color32(2, 2, 2));
    // One target exists and one does not. The encoding has to fail before the file is touched, or
    // the first would be damaged and the second created.
    for (const char* name : {"target.rom", "new.rom"})
        EXPECT_THROW(WriteFont(data, Path(name)), EUncodedPixel) << name;
    EXPECT_TRUE(ReadBytes(Path("target.rom").toStdString()) == old);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target.rom")});
}

// ---- Reading only the sets ---------------------------------------------------------

// The outcome of a load as text: "Loaded", "WrongRom", or the error's type
// and message.
std::string OutcomeOf(const std::function<TLoadOutcome()>& load)
{
    // Just these two types count as outcomes. Anything else, such as an EInternalError, escapes to
    // the test and fails it.
    try {
        return load() == TLoadOutcome::Loaded ? "Loaded" : "WrongRom";
    } catch (const EFileError& e) {
        return std::string("EFileError: ") + e.what();
    } catch (const EInputError& e) {
        return std::string("EInputError: ") + e.what();
    }
}

std::string KindOf(const std::string& outcome)
{
    // Cuts the message off at the first colon. A text without one is returned whole, because
    // substr accepts npos as a length.
    return outcome.substr(0, outcome.find(':'));
}

std::size_t FontsEnd(const TRelease& release)
{
    // For G this is 451320 + 1288 = 452608: a file of that many bytes loads, and one byte less is
    // refused.
    return std::size_t(release.YellowFontOffset) + std::size_t(FontSetLayout(FontSet::Yellow).Bytes);
}

// ReadFontSets promises LoadFont's outcomes and errors, with both sets
// decoded. Both start from the fixture's loaded G image, so a refusal that
// changed the sets or the offsets shows.
class ReadingOnlyTheSets : public RomFile {
protected:
    // Reads `path` both ways and expects the same result, of kind `kind`.
    void ExpectSameAsLoadFont(const QString& path, const std::string& kind)
    {
        // Fresh copies for each call, so a case does not depend on the one before it, and `data`
        // stays untouched as the reference for the checks on refusals.
        TFontData whole = data, sets = data;
        const std::string fromWhole = OutcomeOf([&] { return LoadFont(whole, path).Outcome; });
        const std::string fromSets = OutcomeOf([&] { return ReadFontSets(sets, path).Outcome; });
        // Pins the whole-file load to a known kind first; the comparison after it then carries
        // that over to ReadFontSets, message text included.
        EXPECT_EQ(KindOf(fromWhole), kind) << fromWhole;
        EXPECT_EQ(fromSets, fromWhole);
        // The serials are compared just where both calls returned a result; after a thrown error
        // nothing is expected of them here.
        if (kind == "Loaded" || kind == "WrongRom") {
            EXPECT_EQ(sets.RomSerial(), whole.RomSerial());
        }
        EXPECT_EQ(sets.FontOffset(FontSet::Main), whole.FontOffset(FontSet::Main));
        EXPECT_EQ(sets.FontOffset(FontSet::Yellow), whole.FontOffset(FontSet::Yellow));
        EXPECT_TRUE(sets.FontBitmap(FontSet::Main) == whole.FontBitmap(FontSet::Main));
        EXPECT_TRUE(sets.FontBitmap(FontSet::Yellow) == whole.FontBitmap(FontSet::Yellow));
        // That both copies agree is not enough here, since both could have been changed in the
        // same way. They are also held against the G sets they started from.
        if (kind != "Loaded") {
            EXPECT_TRUE(sets.FontBitmap(FontSet::Main) == data.FontBitmap(FontSet::Main)) << "a refusal changed Main";
            EXPECT_TRUE(sets.FontBitmap(FontSet::Yellow) == data.FontBitmap(FontSet::Yellow)) << "a refusal changed Yellow";
            EXPECT_EQ(sets.FontOffset(FontSet::Main), ReleaseG().MainFontOffset);
        }
    }
};

TEST_F(ReadingOnlyTheSets, GeneratedFilesGiveWhatLoadFontGives)
{
    Bytes changedSerial = MakeRom(ReleaseMK(), DefaultRomSize, 3);
    changedSerial[SerialOffset + SerialLength - 1] ^= 1;
    // The first serial byte becomes 0, while the case above changes the last one, so a comparison
    // that skips either end of the serial is caught.
    Bytes firstSerialByte = MakeRom(ReleaseMK(), DefaultRomSize, 7);
    firstSerialByte[SerialOffset] = 0;
    // Sizes go through each region of a file: before the serial, inside it, right after it, inside
    // Main, inside Yellow, one byte short of the end and exactly at it. The copier's dump has to
    // load both ways too, with the same sets and offsets.
    const struct {
        const char* Name;
        Bytes Rom;
        const char* Kind;
    } cases[] = {
        {"MK release", MakeRom(ReleaseMK(), DefaultRomSize, 1, TFontFill::AllCodes), "Loaded"},
        {"G release", MakeRom(ReleaseG(), DefaultRomSize, 3, TFontFill::AllCodes), "Loaded"},
        {"G release, odd size", MakeRom(ReleaseG(), DefaultRomSize + 13, 2, TFontFill::AllCodes), "Loaded"},
        {"MK copier's dump", MakeCopierDump(MakeRom(ReleaseMK(), DefaultRomSize, 5, TFontFill::AllCodes), 6),
         "Loaded"},
        {"last serial byte changed", changedSerial, "WrongRom"},
        {"first serial byte changed", firstSerialByte, "WrongRom"},
        {"empty file", {}, "WrongRom"},
        {"ends just before the serial", MakeRom(ReleaseMK(), SerialOffset, 4), "WrongRom"},
        {"ends inside the serial", MakeRom(ReleaseMK(), SerialOffset + 3, 4), "WrongRom"},
        {"390 bytes of 1", Bytes(390, 1), "WrongRom"},
        {"ends right after the serial", MakeRom(ReleaseG(), SerialOffset + SerialLength, 5), "EInputError"},
        {"MK ends exactly where Yellow ends", MakeRom(ReleaseMK(), FontsEnd(ReleaseMK()), 6, TFontFill::AllCodes),
         "Loaded"},
        {"G ends exactly where Yellow ends", MakeRom(ReleaseG(), FontsEnd(ReleaseG()), 7, TFontFill::AllCodes),
         "Loaded"},
        {"MK one byte short of Yellow's end", MakeRom(ReleaseMK(), FontsEnd(ReleaseMK()) - 1, 8), "EInputError"},
        {"G ends inside Yellow", MakeRom(ReleaseG(), std::size_t(ReleaseG().YellowFontOffset) + 100, 8), "EInputError"},
        {"G ends inside Main", MakeRom(ReleaseG(), std::size_t(ReleaseG().MainFontOffset) + 10, 9), "EInputError"},
        {"4 MiB and one byte", MakeRom(ReleaseMK(), 4 * 1024 * 1024 + 1, 10, TFontFill::AllCodes), "Loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One name is used for each case, so the error texts, which quote the path, are the same
        // for both loads.
        WriteBytes(Path("game.rom").toStdString(), c.Rom);
        ExpectSameAsLoadFont(Path("game.rom"), c.Kind);
    }
}

// The plain read takes the sets and no image: nothing of the fixture's G
// image may stay behind for a save to encode the MK sets into.
TEST_F(ReadingOnlyTheSets, APlainReadHoldsNoImageToSave)
{
    // MK over the fixture's G load: the two releases have different offsets, so old bytes combined
    // with new offsets would put the sets in the wrong place.
    WriteBytes(Path("game.rom").toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 11, TFontFill::AllCodes));
    ASSERT_EQ(ReadFontSets(data, Path("game.rom")).Outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(data.Loaded());
    // Compares addresses: the result must point at the very object that ReleaseMK() returns, not
    // at an equal copy.
    EXPECT_EQ(data.Release(), &ReleaseMK());
    EXPECT_EQ(data.Layout(), TRomLayout::Plain);
    // Loaded() is true although no image is held. Code that means to save must not take Loaded()
    // as proof that there is an image to encode into.
    EXPECT_TRUE(data.RomImage().empty());
    EXPECT_TRUE(data.OpenedImage().empty());
    EXPECT_THROW(EncodeFontSets(data), EInternalError);
    EXPECT_THROW(WriteFont(data, Path("out.rom")), EInternalError);
    // The save throws before it creates its target.
    EXPECT_FALSE(QFileInfo::exists(Path("out.rom")));
}

TEST_F(ReadingOnlyTheSets, UnreadableFilesGiveLoadFontsErrors)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile big(Path("big.rom"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxRomFileSize + 1));  // sparse: no data is written
    big.close();
    // Each of these is refused with an EFileError, so ExpectSameAsLoadFont also checks that the G
    // sets and the Main offset are still in place.
    for (const char* name : {"missing.rom", "no-folder/x.rom", "folder", "big.rom"}) {
        SCOPED_TRACE(name);
        ExpectSameAsLoadFont(Path(name), "EFileError");
    }
}

} // namespace
