// Opening and saving ROM images through real files in a temporary folder.
#include "fontdata/Errors.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Abs(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

class RomFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rom = MakeRom(ReleaseG(), DefaultRomSize, 77, TFontFill::AllCodes);
        ASSERT_EQ(LoadFontFromImage(data, rom), TLoadOutcome::Loaded);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    void ExpectLoadedStateKept(bool romLoaded)
    {
        EXPECT_EQ(data.RomLoaded, romLoaded);
        EXPECT_TRUE(data.RomImage == rom);
        EXPECT_EQ(data.MainFontOffset, ReleaseG().MainFontOffset);
    }

    QTemporaryDir dir;
    std::vector<std::uint8_t> rom;
    TFontData data;
};

TEST_F(RomFile, OpenAndSaveGiveTheSameFile)
{
    const auto other = MakeRom(ReleaseMK(), DefaultRomSize + 3, 78, TFontFill::AllCodes);
    WriteBytes(Path("in.rom").toStdString(), other);
    ASSERT_EQ(LoadFont(data, Path("in.rom")), TLoadOutcome::Loaded);
    EXPECT_TRUE(data.RomLoaded);
    EXPECT_EQ(data.MainFontOffset, 450622);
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
            EXPECT_TRUE(StartsWith(e.what(), "Cannot open file \"" + Abs(path) + "\". ")) << e.what();
        }
        ExpectLoadedStateKept(false);
        data.RomLoaded = true;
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
        EXPECT_TRUE(StartsWith(e.what(), "Cannot open file \"" + Abs(Path("big.rom")) + "\". ")) << e.what();
    }
    ExpectLoadedStateKept(false);
}

TEST_F(RomFile, EmptyFileIsWrongRom)
{
    WriteBytes(Path("empty.rom").toStdString(), {});
    EXPECT_EQ(LoadFont(data, Path("empty.rom")), TLoadOutcome::WrongRom);
    EXPECT_FALSE(data.RomLoaded);
    EXPECT_TRUE(data.RomImage.empty());
    EXPECT_EQ(data.MainFontOffset, ReleaseG().MainFontOffset);
}

TEST_F(RomFile, SavingUnderARegularFileFailsAndLeavesNothing)
{
    const std::vector<std::uint8_t> plain = {1, 2, 3};
    WriteBytes(Path("plain").toStdString(), plain);
    const QString target = Path("plain/out.rom");
    try {
        WriteFont(data, target);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Cannot create file \"" + Abs(target) + "\". ")) << e.what();
    }
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("plain")});
    EXPECT_TRUE(ReadBytes(Path("plain").toStdString()) == plain);
}

TEST_F(RomFile, SavingOntoAFolderFails)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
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
    EXPECT_TRUE(ReadBytes(Path("target.rom").toStdString()) == rom);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target.rom")});
}

TEST_F(RomFile, FailedEncodeWritesNoFile)
{
    const auto old = MakeRom(ReleaseMK(), 1000, 80);
    WriteBytes(Path("target.rom").toStdString(), old);
    data.MainFontBitmap.SetPixel(4, 4, Color32(1, 1, 1));
    data.MainFontBitmap.SetPixel(5, 4, Color32(2, 2, 2));
    for (const char* name : {"target.rom", "new.rom"})
        EXPECT_THROW(WriteFont(data, Path(name)), EUncodedPixel) << name;
    EXPECT_TRUE(ReadBytes(Path("target.rom").toStdString()) == old);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("target.rom")});
}



// Reading only the sets gives what a whole load gives, and the same outcomes
// and refusals, for every kind of file.
TEST_F(RomFile, ReadingOnlyTheSetsAgreesWithTheWholeLoad)
{
    std::vector<std::uint8_t> dump = MakeRom(ReleaseMK(), DefaultRomSize, 5);
    dump = MakeCopierDump(dump, 6);
    std::vector<std::uint8_t> wrong = MakeRom(ReleaseMK(), DefaultRomSize, 7);
    wrong[SerialOffset] = 0;
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Outcome;  // "Loaded", "WrongRom" or "throws"
    };
    const TCase cases[] = {
        {"plain-g", MakeRom(ReleaseG(), DefaultRomSize, 3, TFontFill::AllCodes), "Loaded"},
        {"plain-mk-exact", MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset + 1288), 4), "Loaded"},
        {"copier-dump", dump, "Loaded"},
        {"wrong", wrong, "WrongRom"},
        {"serial-cut", std::vector<std::uint8_t>(390, 1), "WrongRom"},
        {"too-short", MakeRom(ReleaseG(), std::size_t(ReleaseG().YellowFontOffset + 100), 8), "throws"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(c.Name);
        WriteBytes(path.toStdString(), c.Bytes);
        TFontData whole, sets;
        std::string wholeOutcome, setsOutcome;
        try {
            wholeOutcome = LoadFont(whole, path) == TLoadOutcome::Loaded ? "Loaded" : "WrongRom";
        } catch (const EEditorError&) {
            wholeOutcome = "throws";
        }
        try {
            setsOutcome = ReadFontSets(sets, path) == TLoadOutcome::Loaded ? "Loaded" : "WrongRom";
        } catch (const EEditorError&) {
            setsOutcome = "throws";
        }
        EXPECT_EQ(wholeOutcome, c.Outcome);
        EXPECT_EQ(setsOutcome, c.Outcome);
        if (setsOutcome == "Loaded") {
            EXPECT_TRUE(sets.MainFontBitmap == whole.MainFontBitmap);
            EXPECT_TRUE(sets.YellowFontBitmap == whole.YellowFontBitmap);
            EXPECT_EQ(sets.MainFontOffset, whole.MainFontOffset);
            EXPECT_EQ(sets.YellowFontOffset, whole.YellowFontOffset);
        } else {
            EXPECT_TRUE(sets.MainFontBitmap == TFontData().MainFontBitmap) << "a refusal changed the sets";
        }
    }
    EXPECT_THROW(ReadFontSets(data, Path("missing")), EFileError);
}

} // namespace
