// Reading only the serial and the two font areas of a ROM file must give
// what LoadFont of the whole file gives: the outcome, the error and its text,
// the serial, the size and both decoded sets.
#include "fontdata/Errors.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The outcome of a load as text: "Loaded", "WrongRom", or the error's type
// and message.
std::string OutcomeOf(const std::function<TLoadOutcome()>& load)
{
    // Other exception types are not caught here, so they escape and fail the test instead of
    // passing as an outcome.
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
    // With no colon, find gives npos and substr returns the whole text, so "Loaded" stays as it is
    // while "EFileError: ..." becomes "EFileError".
    return outcome.substr(0, outcome.find(':'));
}

// Holds one result for each way of loading, and a temporary folder that is removed with the
// fixture. Neither result is reset between the cases of a test, so a case starts from what the one
// before left in both.
class RomAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both start from a loaded G image, so a refusal that changed the
        // fonts or offsets shows.
        const Bytes before = MakeRom(ReleaseG(), DefaultRomSize, 90, TFontFill::AllCodes);
        ASSERT_EQ(LoadFontFromImage(whole, before), TLoadOutcome::Loaded);
        areas.FileSize = std::int64_t(before.size());
        areas.RomSerial = whole.RomSerial;
        areas.MainFontBitmap = whole.MainFontBitmap;
        areas.YellowFontBitmap = whole.YellowFontBitmap;
        areas.MainFontOffset = whole.MainFontOffset;
        areas.YellowFontOffset = whole.YellowFontOffset;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Loads `path` both ways and expects the same result, of kind `kind`.
    void ExpectSameAsLoadFont(const QString& path, const std::string& kind)
    {
        const std::string fromWhole = OutcomeOf([&] { return LoadFont(whole, path); });
        const std::string fromAreas = OutcomeOf([&] { return ReadFontAreas(areas, path); });
        // Comparing the two texts alone would pass if both ways went wrong alike, so the
        // whole-file load is held to the expected kind as well.
        EXPECT_EQ(KindOf(fromWhole), kind) << fromWhole;
        EXPECT_EQ(fromAreas, fromWhole);
        // A file that could not be read has no size or serial to compare. After a wrong ROM or a
        // file that is too short they are still compared.
        if (kind != "EFileError") {
            EXPECT_EQ(areas.FileSize, std::int64_t(whole.RomImage.size()));
            EXPECT_EQ(areas.RomSerial, whole.RomSerial);
        }
        // Checked whatever the outcome: both results had equal fonts and offsets before the call,
        // so a refusal that changed them on one side shows as a difference.
        EXPECT_EQ(areas.MainFontOffset, whole.MainFontOffset);
        EXPECT_EQ(areas.YellowFontOffset, whole.YellowFontOffset);
        EXPECT_TRUE(areas.MainFontBitmap == whole.MainFontBitmap);
        EXPECT_TRUE(areas.YellowFontBitmap == whole.YellowFontBitmap);
    }

    QTemporaryDir dir;
    TFontData whole;
    TRomFonts areas;
};

// One past Yellow's last byte, which is the smallest file size that holds both sets, since Yellow
// lies after Main in both releases.
std::size_t FontsEnd(const TRelease& release)
{
    return std::size_t(release.YellowFontOffset) + std::size_t(FontSetLayout(FontSet::Yellow).Bytes);
}

TEST_F(RomAreas, GeneratedFilesGiveWhatLoadFontGives)
{
    Bytes changedSerial = MakeRom(ReleaseMK(), DefaultRomSize, 3);
    // Flips the lowest bit of the serial's last byte, so that the other six bytes still match.
    changedSerial[SerialOffset + SerialLength - 1] ^= 1;
    // The sizes sit on the edges between outcomes. A file that ends before the serial is complete
    // is WrongRom. From SerialOffset + SerialLength on, the release is known and a missing font
    // byte is an EInputError. At FontsEnd the file loads.
    const struct {
        const char* Name;
        Bytes Rom;
        const char* Kind;
    } cases[] = {
        {"MK release", MakeRom(ReleaseMK(), DefaultRomSize, 1, TFontFill::AllCodes), "Loaded"},
        {"G release, odd size", MakeRom(ReleaseG(), DefaultRomSize + 13, 2, TFontFill::AllCodes), "Loaded"},
        {"last serial byte changed", changedSerial, "WrongRom"},
        {"empty file", {}, "WrongRom"},
        {"ends just before the serial", MakeRom(ReleaseMK(), SerialOffset, 4), "WrongRom"},
        {"ends inside the serial", MakeRom(ReleaseMK(), SerialOffset + 3, 4), "WrongRom"},
        {"ends right after the serial", MakeRom(ReleaseG(), SerialOffset + SerialLength, 5), "EInputError"},
        {"MK ends exactly where Yellow ends", MakeRom(ReleaseMK(), FontsEnd(ReleaseMK()), 6, TFontFill::AllCodes),
         "Loaded"},
        {"G ends exactly where Yellow ends", MakeRom(ReleaseG(), FontsEnd(ReleaseG()), 7, TFontFill::AllCodes),
         "Loaded"},
        {"MK one byte short of Yellow's end", MakeRom(ReleaseMK(), FontsEnd(ReleaseMK()) - 1, 8), "EInputError"},
        {"G ends inside Main", MakeRom(ReleaseG(), std::size_t(ReleaseG().MainFontOffset) + 10, 9), "EInputError"},
        {"4 MiB and one byte", MakeRom(ReleaseMK(), 4 * 1024 * 1024 + 1, 10, TFontFill::AllCodes), "Loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Path("game.rom").toStdString(), c.Rom);
        ExpectSameAsLoadFont(Path("game.rom"), c.Kind);
    }
}

TEST_F(RomAreas, UnreadableFilesGiveLoadFontsErrors)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile big(Path("big.rom"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxRomFileSize + 1));  // sparse: no data is written
    big.close();
    // In order: a missing file, a missing folder, a folder in a file's place, and a file one byte
    // over the limit.
    for (const char* name : {"missing.rom", "no-folder/x.rom", "folder", "big.rom"}) {
        SCOPED_TRACE(name);
        ExpectSameAsLoadFont(Path(name), "EFileError");
    }
}

} // namespace
