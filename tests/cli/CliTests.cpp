// quillfont, run as a separate process on generated ROM images: what each
// command prints and writes, its exit statuses, and that nothing is written
// when an input is refused.
#include "exchange/Exchange.h"
#include "exchange/Patch.h"
#include "fontdata/FontSet.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include "QuillfontProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Splits at newlines and then at the first ": " of each line, so a value may hold more colons: "a:
// b: c" gives key "a" and value "b: c". A line without ": " fails the test, an empty one in the
// middle included, but parsing goes on so that the other keys can still be checked.
std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> map;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline. It then ends at text.size(), start moves one past
        // that, and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << "not a key: value line: " << line;
        if (colon != std::string::npos) {
            // emplace keeps the first value and reports false for a key already there, so a key
            // printed twice fails here instead of quietly replacing the earlier value.
            EXPECT_TRUE(map.emplace(line.substr(0, colon), line.substr(colon + 2)).second) << "repeated: " << line;
        }
        start = end + 1;
    }
    return map;
}

// Counts the lines that start with prefix. Longer indents count too: with a prefix of two spaces,
// a line such as "  ... and 5 more" is one of them, which the caller has to allow for.
int CountLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // compare() cuts its range at the end of text, so a last line shorter than the prefix is
        // just unequal. The bool adds 0 or 1.
        n += text.compare(start, prefix.size(), prefix) == 0;
        start = end + 1;
    }
    return n;
}

// Decodes in the test process, giving the tests a picture to hold the program's output against.
// ASSERT needs a void function, so a failed load is recorded with EXPECT and data is returned all
// the same. It takes an image in address order, as MakeRom builds it.
TFontData Decoded(const Bytes& rom)
{
    TFontData data;
    EXPECT_EQ(LoadFontFromImage(data, rom).Outcome, TLoadOutcome::Loaded);
    return data;
}

// Pointers to the two release descriptions, because an array cannot hold references. Tests that
// must hold for both releases loop over this.
const std::array<const TRelease*, 2> Releases = {&ReleaseMK(), &ReleaseG()};

// The font pixel that picture pixel (x, y) of the exchange layout shows:
// Main's rows on top, Yellow's below them, both from column 0.
struct TSetPixel {
    FontSet Set;
    int Column, Row;
};
// The row starts again at 0 in the lower half: picture (5, 10) is Yellow, column 5, row 3. The
// column is passed on unchecked, so a caller must not ask for a pixel right of Yellow's last
// column, where the picture has only the black block.
TSetPixel PixelOfPicture(int x, int y)
{
    return {y < FontHeight ? FontSet::Main : FontSet::Yellow, x, y % FontHeight};
}

// A size mismatch is recorded as a failure of its own. The count then covers only the area both
// pictures have, so no pixel outside either is read.
int DifferingPixels(const QImage& image, const TBitmap32& picture)
{
    EXPECT_EQ(image.width(), picture.Width());
    EXPECT_EQ(image.height(), picture.Height());
    int differing = 0;
    for (int y = 0; y < std::min(image.height(), picture.Height()); ++y)
        for (int x = 0; x < std::min(image.width(), picture.Width()); ++x)
            differing += image.pixel(x, y) != picture.Pixel(x, y);
    return differing;
}

// One fixed format, whatever the file held: pixels then compare as 32-bit colours, and setPixel()
// takes a colour. On an indexed image setPixel() would take a palette index instead.
QImage LoadArgb(const QString& path)
{
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Gives each test an empty temporary folder, which QTemporaryDir deletes with its contents at the
// end. Tests name files through Path(), run the program on them, and use Entries() to see what it
// left behind.
class QuillfontTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with paths
    // into a folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Only joins the names; nothing is created or checked. The tests rely on this to name missing
    // files and folders.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Writes a generated ROM of `release` and returns its bytes.
    Bytes WriteRom(const QString& name, const TRelease& release, std::uint32_t seed = 7,
                   std::size_t size = DefaultRomSize)
    {
        // AllCodes puts codes without a palette colour into the fonts as well, which the code
        // counts of the info test need.
        Bytes rom = MakeRom(release, size, seed, TFontFill::AllCodes);
        WriteBytes(Path(name).toStdString(), rom);
        return rom;
    }

    // Files only, sorted by name: an expected list must be written in that order, and subfolders
    // do not show up in it.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir_;
};

// The expected counts are taken from the raw ROM bytes, not from the library's decoder, so a
// decoding error shared by the library and the program would still show.
TEST_F(QuillfontTest, InfoReportsReleaseSizeAndCodeCountsOfBothReleases)
{
    for (const TRelease* release : Releases) {
        SCOPED_TRACE(std::string(release->Serial));
        const std::size_t size = DefaultRomSize + 13;  // an odd size, so it is read, not assumed
        const Bytes rom = WriteRom("game.rom", *release, 11, size);

        const TRun run = Quillfont({"info", Path("game.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        // Not const, because operator[] is used below. A key that info did not print reads as an
        // empty string and fails its comparison.
        auto info = KeyValues(run.Out);
        EXPECT_EQ(info["size"], std::to_string(size));
        EXPECT_EQ(info["serial"], std::string(release->Serial));
        EXPECT_EQ(info["main-offset"], std::to_string(release->MainFontOffset));
        EXPECT_EQ(info["yellow-offset"], std::to_string(release->YellowFontOffset));

        for (FontSet set : AllFontSets) {
            const std::string key = set == FontSet::Main ? "main" : "yellow";
            const int offset = release->FontOffset(set);
            std::array<int, 16> expected{};
            for (int k = 0; k < FontSetLayout(set).Bytes; ++k) {
                // Each font byte holds two codes, the high nibble and the low one: 0x2F counts
                // once for code 2 and once for code 15. The sixteen counts therefore add up to
                // twice the size of the set.
                ++expected[std::size_t(rom[std::size_t(offset + k)] >> 4)];
                ++expected[std::size_t(rom[std::size_t(offset + k)] & 15)];
            }
            int withoutPalette = 0;
            for (int code = 0; code < 16; ++code) {
                // The codes without a colour are written out here instead of being looked up in
                // Palette, so the expectation does not depend on the table.
                const bool unpaletted = code == 2 || code == 5 || code == 10 || code == 11 || code == 13 || code == 14;
                const std::string n = std::to_string(expected[std::size_t(code)]);
                // Indexing the literal gives a single hexadecimal digit, so code 10 of Main is
                // looked up as "main-code-A".
                EXPECT_EQ(info[key + "-code-" + "0123456789ABCDEF"[code]],
                          unpaletted ? n + " (no palette colour)" : n)
                    << key << " code " << code;
                if (unpaletted)
                    withoutPalette += expected[std::size_t(code)];
            }
            ASSERT_GT(withoutPalette, 0) << "the fixture must hold codes without a palette colour";
            EXPECT_EQ(info[key + "-without-palette-colour"], std::to_string(withoutPalette));
        }

        // -q takes away the report but not the exit status.
        const TRun quiet = Quillfont({"-q", "info", Path("game.rom")});
        EXPECT_EQ(quiet.Status, 0);
        EXPECT_EQ(quiet.Out, "");
    }
}

// Each bad ROM goes through all three commands, and the folder is listed after every run, so a
// file left by one command is noticed at that command.
TEST_F(QuillfontTest, WrongRomIsRefusedByEveryCommandAndNothingIsWritten)
{
    Bytes changedSerial = MakeRom(ReleaseG(), DefaultRomSize, 3);
    // Only the last byte of the serial differs, so a comparison that stopped one byte early would
    // take this ROM.
    changedSerial[SerialOffset + SerialLength - 1] = 0x21;  // "G-4132!" instead of "G-4132 "
    Bytes cutSerial = MakeRom(ReleaseMK(), DefaultRomSize, 3);
    // Leaves the file one byte short of the end of the serial. The bytes that are there match, so
    // the check has to mind the file's length as well.
    cutSerial.resize(SerialOffset + SerialLength - 1);
    const struct {
        const char* Name;
        Bytes Rom;
    } cases[] = {
        {"last serial byte changed", changedSerial},
        {"serial cut by the end of the file", cutSerial},
        {"empty file", {}},
    };
    // A picture of the exchange size in a format the import reads, so that the refusal awaited
    // below is about the ROM and not about a missing or unreadable picture.
    WriteBytes(Path("fonts.bmp").toStdString(), EncodeBmp32(TBitmap32(ExchangeWidth, ExchangeHeight)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Path("game.rom").toStdString(), c.Rom);
        const QStringList commands[] = {
            {"info", Path("game.rom")},
            {"export", Path("game.rom"), Path("out.png")},
            {"import", Path("game.rom"), Path("fonts.bmp"), "-o", Path("out.rom")},
        };
        for (const QStringList& args : commands) {
            SCOPED_TRACE(args.first().toStdString());
            const TRun run = Quillfont(args);
            EXPECT_EQ(run.Status, 2);
            EXPECT_NE(run.Err.find("Wrong ROM!"), std::string::npos) << run.Err;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(Entries(), QStringList({"fonts.bmp", "game.rom"}));
        }
    }
}

// Covers failures on either side of the work, in reading the inputs and in creating the outputs.
// Both give status 2, and the message must name the file concerned.
TEST_F(QuillfontTest, RefusedInputsAndFailedWritesGiveStatus2)
{
    WriteRom("game.rom", ReleaseMK());
    // The bytes do not begin with the PNG signature, so the file exists and opens but fails as a
    // picture.
    WriteBytes(Path("garbage.png").toStdString(), Bytes(200, 0x5A));
    // The image ends 100 bytes after Yellow's offset. Its serial is whole, so the ROM is
    // recognised and only the length check can refuse it.
    Bytes tooShort = MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset) + 100, 5);
    WriteBytes(Path("short.rom").toStdString(), tooShort);
    // The parent folder does not exist, so creating a file there fails whatever rights the user
    // running the tests has.
    const QString missingDir = Path("no-such-dir/out");
    // A real picture of this ROM lets the cases with an output that cannot be created get past
    // reading their inputs.
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);

    const struct {
        const char* Name;
        QStringList Args;
        const char* Message;
        QString File;  // the message names it
    } cases[] = {
        {"ROM missing", {"info", Path("missing.rom")}, "Cannot open file", Path("missing.rom")},
        {"ROM recognised but too short", {"info", Path("short.rom")}, "too short", Path("short.rom")},
        {"picture not a PNG", {"import", Path("game.rom"), Path("garbage.png"), "-o", Path("new.rom")}, "cannot be read",
         Path("garbage.png")},
        {"picture missing", {"import", Path("game.rom"), Path("missing.png"), "-o", Path("new.rom")}, "Cannot open file",
         Path("missing.png")},
        {"OUT cannot be created", {"import", Path("game.rom"), Path("fonts.png"), "-o", missingDir + ".rom"},
         "Cannot create file", missingDir + ".rom"},
        {"patch cannot be created", {"import", Path("game.rom"), Path("fonts.png"), "--patch", missingDir + ".bps"},
         "Cannot create file", missingDir + ".bps"},
        {"picture cannot be created", {"export", Path("game.rom"), missingDir + ".bmp"}, "Cannot create file",
         missingDir + ".bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Quillfont(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.File.toStdString()), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        // The list is the same for every case: the four files made above and nothing else, neither
        // new.rom nor a partly written output.
        EXPECT_EQ(Entries(), QStringList({"fonts.png", "game.rom", "garbage.png", "short.rom"}));
    }
}

TEST_F(QuillfontTest, ExportWritesTheLibrarysPictureAsBmpAndPng)
{
    for (const TRelease* release : Releases) {
        SCOPED_TRACE(std::string(release->Serial));
        const Bytes rom = WriteRom("game.rom", *release, 21);
        const TFontData data = Decoded(rom);
        // The library builds the expected picture from the same ROM bytes, in this process. The
        // program's files are compared with it.
        const TBitmap32 picture = BuildExchangePicture(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));

        // The second name checks that the format is chosen from the extension whatever its case.
        for (const char* name : {"fonts.bmp", "FONTS.BMP"}) {
            const TRun run = Quillfont({"export", Path("game.rom"), Path(name)});
            ASSERT_EQ(run.Status, 0) << run.Err;
            // The BMP must equal the library's encoding byte for byte. The PNG below is compared
            // by its pixels, since the same picture can be compressed into different PNG bytes.
            EXPECT_EQ(ReadBytes(Path(name).toStdString()), EncodeBmp32(picture)) << name;
        }

        ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);
        const QImage png = LoadArgb(Path("fonts.png"));
        ASSERT_EQ(png.width(), ExchangeWidth);
        ASSERT_EQ(png.height(), ExchangeHeight);
        int differing = 0;
        for (int y = 0; y < ExchangeHeight; ++y)
            for (int x = 0; x < ExchangeWidth; ++x)
                differing += png.pixel(x, y) != picture.Pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// The fonts hold codes without a palette colour too, so getting the same ROM back means that those
// codes survive the trip through a picture as well.
TEST_F(QuillfontTest, ExportThenImportUnchangedGivesTheSameRom)
{
    for (const TRelease* release : Releases) {
        for (const char* picture : {"fonts.bmp", "fonts.png"}) {
            SCOPED_TRACE(std::string(release->Serial) + " " + picture);
            // Written anew in each round, because the last step of a round imports into game.rom
            // itself.
            const Bytes rom = WriteRom("game.rom", *release, 31);
            ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path(picture)}).Status, 0);

            const TRun run = Quillfont({"import", Path("game.rom"), Path(picture), "-o", Path("new.rom")});
            ASSERT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadBytes(Path("new.rom").toStdString()), rom);
            EXPECT_EQ(KeyValues(run.Out)["changed-bytes"], "0");

            // In place, with --output spelled out.
            ASSERT_EQ(Quillfont({"import", Path("game.rom"), Path(picture), "--output", Path("game.rom")}).Status, 0);
            // Input and output are one file here, so the program must have finished with the ROM's
            // old contents before it replaces them.
            EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom);
        }
    }
}

// Builds the expected ROM by setting the edited nibbles in a copy and compares whole files, so a
// change anywhere else fails too. No new checksum is expected, which holds only while the
// generated ROM's stored checksum does not match; a valid one would be recomputed on saving.
TEST_F(QuillfontTest, ImportOfAnEditedPngChangesExactlyThoseNibbles)
{
    // Picture positions: both ends of both sets, a pixel inside, and one in
    // the black block right of Yellow, which the import ignores.
    const struct {
        int X, Y;
    } edits[] = {{10, 2}, {0, 0}, {391, 6}, {0, 7}, {367, 13}, {101, 9}};
    for (const TRelease* release : Releases) {
        SCOPED_TRACE(std::string(release->Serial));
        const Bytes rom = WriteRom("game.rom", *release, 41);
        ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);
        QImage picture = LoadArgb(Path("fonts.png"));

        Bytes expected = rom;
        for (const auto& e : edits) {
            const TSetPixel p = PixelOfPicture(e.X, e.Y);
            // The next palette code after the pixel's own one, so every edit is a change.
            const int old = FontNibble(rom, *release, p.Set, p.Column, p.Row);
            std::size_t i = 0;
            // Stops at the first entry whose code is above the old one, given a palette in rising
            // order of code. From code 5, which has no colour, that is 6. From code 15 the index
            // runs to Palette.size(), and the modulo below brings it back to the first entry.
            while (i < Palette.size() && Palette[i].Code <= old)
                ++i;
            const TPaletteEntry& now = Palette[i % Palette.size()];
            ASSERT_NE(now.Code, old);
            picture.setPixel(e.X, e.Y, now.Color);
            SetFontNibble(expected, *release, p.Set, p.Column, p.Row, now.Code);
        }
        // Row 10 lies in Yellow's half, but column 380 is past Yellow's last column, 367. On a
        // font pixel the same colour would end the import with status 3.
        picture.setPixel(380, 10, qRgb(0x12, 0x34, 0x56));  // black block: no code, ignored
        ASSERT_TRUE(picture.save(Path("edited.png")));

        const TRun run = Quillfont({"import", Path("game.rom"), Path("edited.png"), "-o", Path("new.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const Bytes written = ReadBytes(Path("new.rom").toStdString());
        EXPECT_EQ(written, expected);
        // The count is of bytes, not pixels. It equals the number of edits only because no two of
        // them share a byte; two neighbouring pixels in one byte would count once.
        EXPECT_EQ(KeyValues(run.Out)["changed-bytes"], std::to_string(std::size(edits)));
        EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom) << "ROM itself must not change";
    }
}

TEST_F(QuillfontTest, ColorsWithoutCodeGiveStatus3ListThePixelsAndWriteNothing)
{
    // Not a palette colour. The messages give it in hexadecimal as #123456.
    const QRgb stray = qRgb(0x12, 0x34, 0x56);
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Pixels;  // picture x, y
        bool InPlace;                             // -o names the ROM itself
        std::vector<std::string> Lines;           // expected at the head of the list
        int ListedLines;
        const char* Tail;
    };
    // Columns 30 to 54 of Main's row 2 make 25 pixels, more than the 20 that are listed, so the
    // message must close with "... and 5 more".
    std::vector<std::pair<int, int>> many;
    for (int x = 30; x < 55; ++x)
        many.push_back({x, 2});
    const TCase cases[] = {
        {"one Yellow pixel, OUT absent", {{5, 10}}, false,
         {"  font set Yellow, column 5, row 3 (picture 5,10): #123456"}, 1, nullptr},
        {"25 Main pixels, OUT is the ROM", many, true,
         {"  font set Main, column 30, row 2 (picture 30,2): #123456", "  font set Main, column 31, row 2 (picture 31,2): #123456"}, 20,
         "  ... and 5 more"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes rom = WriteRom("game.rom", ReleaseMK(), 51);
        ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);
        QImage picture = LoadArgb(Path("fonts.png"));
        for (const auto& [x, y] : c.Pixels)
            picture.setPixel(x, y, stray);
        ASSERT_TRUE(picture.save(Path("edited.png")));

        // With OUT absent the run must not create it; with OUT naming the ROM it must leave the
        // existing file alone. The two checks at the end of the loop cover one case each.
        const QString out = c.InPlace ? Path("game.rom") : Path("new.rom");
        const TRun run = Quillfont({"import", Path("game.rom"), Path("edited.png"), "-o", out});
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(run.Out, "");
        // The wording follows the number: "1 pixel has" but "25 pixels have".
        EXPECT_NE(run.Err.find(std::to_string(c.Pixels.size()) + (c.Pixels.size() == 1 ? " pixel has" : " pixels have")),
                  std::string::npos)
            << run.Err;
        // The search for each line starts where the one before was found, so the lines must appear
        // in order. Once one is missing, at is npos and those after it fail too.
        std::size_t at = 0;
        for (const std::string& line : c.Lines) {
            at = run.Err.find(line + "\n", at);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << run.Err;
        }
        // The closing "... and 5 more" is indented like the listed pixels and is counted with
        // them: 21 lines less 1 leave the 20 expected. Without a tail nothing is taken off.
        EXPECT_EQ(CountLines(run.Err, "  ") - (c.Tail ? 1 : 0), c.ListedLines) << run.Err;
        if (c.Tail) {
            EXPECT_NE(run.Err.find(std::string(c.Tail) + "\n"), std::string::npos) << run.Err;
        }

        EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom);
        EXPECT_FALSE(QFileInfo::exists(Path("new.rom")));
    }
}

// quillfont reads and writes pictures with Qt's image readers and writer,
// which work without a display: a copy of it in a folder of its own (nothing
// of the build beside it), run from another folder with no display variables
// (see Quillfont()), exports a PNG and imports PNG, 24-bit BMP and TIFF
// pictures.
TEST_F(QuillfontTest, ACopyAloneReadsAndWritesPicturesWithoutADisplay)
{
    // mkpath() makes both levels at once. Entries() lists files only, so these folders would not
    // appear there.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("alone/bin")));
    const QString exe = Path("alone/bin/quillfont");
    // QFile::copy() carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLFONT_EXE), exe));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("work")));
    // Passed to each run below. Paths given to the program are absolute, since its working folder
    // is not the one the files are in.
    const TLaunch launch{exe, Path("work")};

    const Bytes rom = WriteRom("game.rom", ReleaseG(), 61);
    const TFontData data = Decoded(rom);
    const TBitmap32 picture = BuildExchangePicture(data.FontBitmap(FontSet::Main), data.FontBitmap(FontSet::Yellow));

    const TRun exported = Quillfont({"export", Path("game.rom"), Path("fonts.png")}, launch);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_EQ(exported.Err, "");
    const QImage png = LoadArgb(Path("fonts.png"));
    EXPECT_EQ(DifferingPixels(png, picture), 0);

    // Other formats that only Qt's readers take; the picture's pixels are
    // all code colours, so the import gives back the very ROM.
    ASSERT_TRUE(png.convertToFormat(QImage::Format_RGB32).save(Path("fonts24.bmp")));
    // Qt reads and writes TIFF through an image format plugin. If the test process lacks it, the
    // save fails here, before the program is run.
    ASSERT_TRUE(png.save(Path("fonts.tiff")));
    for (const char* name : {"fonts.png", "fonts24.bmp", "fonts.tiff"}) {
        SCOPED_TRACE(name);
        // A separate output for each picture, such as from-fonts.png.rom, so a file left by an
        // earlier round cannot pass for the result of a later one.
        const QString out = Path(QStringLiteral("from-%1.rom").arg(QLatin1String(name)));
        const TRun run = Quillfont({"import", Path("game.rom"), Path(QLatin1String(name)), "-o", out}, launch);
        ASSERT_EQ(run.Status, 0) << run.Err;
        // Qt's own warnings go to standard error, so an empty stream also means that it had
        // nothing to report about running without a display.
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(ReadBytes(out.toStdString()), rom);
    }
}

// The ROM and the BMP are good in every case, so only the command line can be at fault. Status 1
// keeps such mistakes apart from refused files, which give 2.
TEST_F(QuillfontTest, UsageErrorsGiveStatus1AndAHint)
{
    const Bytes rom = WriteRom("game.rom", ReleaseMK());
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.bmp")}).Status, 0);
    // Besides missing, surplus and unknown arguments, these hold repeated options, options that
    // belong to another command, and file names whose extension gives no known format.
    const QStringList cases[] = {
        {},
        {"frobnicate", Path("game.rom")},
        {"import", Path("game.rom"), Path("fonts.bmp")},  // no -o
        {"info"},
        {"info", Path("game.rom"), Path("fonts.bmp")},
        {"--bogus", "info", Path("game.rom")},
        {"export", Path("game.rom"), Path("fonts.bmp"), "-o", Path("x.rom")},
        {"export", Path("game.rom"), Path("fonts.jpg")},
        {"export", Path("game.rom"), Path("fonts")},
        {"import", Path("game.rom"), Path("fonts.bmp"), "-o", Path("a.rom"), "-o", Path("b.rom")},
        {"import", Path("game.rom"), Path("fonts.bmp"), "--patch", Path("fix.ups")},
        {"import", Path("game.rom"), Path("fonts.bmp"), "--patch", Path("fix"), "-o", Path("a.rom")},
        {"import", Path("game.rom"), Path("fonts.bmp"), "--patch", Path("a.bps"), "--patch", Path("b.ips")},
        {"export", Path("game.rom"), Path("fonts.bmp"), "--patch", Path("fix.bps")},
        {"info", Path("game.rom"), "--patch", Path("fix.bps")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = Quillfont(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("quillfont --help"), std::string::npos) << run.Err;
        EXPECT_EQ(Entries(), QStringList({"fonts.bmp", "game.rom"}));
        // A rejected command line must leave the ROM as it was, as well as add no file.
        EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom);
    }
}

TEST_F(QuillfontTest, HelpListsCommandsAndExitStatuses)
{
    const TRun help = Quillfont({"--help"});
    EXPECT_EQ(help.Status, 0);
    // rfind() from position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(help.Out.rfind("Usage: quillfont [options]", 0), 0u) << help.Out;
    for (const char* text : {"info ROM", "export ROM PICTURE", "import ROM PICTURE -o OUT", "--patch P", "Exit status",
                             "3  the picture has colours without a code", "--quiet", "--patch <PATCH>",
                             "quillfont import game.rom fonts.png --patch fonts.bps"})
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;

    const TRun version = Quillfont({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("quillfont ", 0), 0u) << version.Out;
}

// ---- layouts, the header checksum and patches --------------------------------

enum class TChecksum { Valid, Invalid, OddLength };

// A ROM as users have it: plain or a copier's dump, its checksum in a given
// state. Plain is the image in address order, File what is on disk.
struct TRomOnDisk {
    Bytes Plain, File;
};

// The order matters: the checksum is set in the plain image first, and the dump is made from the
// result, so both forms hold the same image. An odd length comes from one extra byte, and no
// checksum is set for it.
TRomOnDisk MakeRomOnDisk(const TRelease& release, bool interleaved, TChecksum checksum, std::uint32_t seed)
{
    TRomOnDisk rom;
    rom.Plain = MakeRom(release, DefaultRomSize + (checksum == TChecksum::OddLength ? 1 : 0), seed, TFontFill::AllCodes);
    if (checksum != TChecksum::OddLength)
        SetHeaderChecksum(rom.Plain, checksum == TChecksum::Valid);
    // The dump takes the seed after the image's. A test that rebuilds a dump for comparison must
    // pass that same number, as the import test does with 81 for seed 80.
    rom.File = interleaved ? MakeCopierDump(rom.Plain, seed + 1) : rom.Plain;
    return rom;
}

// Pads to four digits, as the program prints them: 171 becomes 0x00AB. A 16-bit value needs seven
// bytes with the terminating zero, which fits the buffer.
std::string Hex16(std::uint16_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
    return buf;
}

// Runs both layouts with checksums that do and do not match, and an odd length, where there is no
// computed checksum to compare with.
TEST_F(QuillfontTest, InfoReportsTheLayoutTheSerialAsTextAndTheChecksumRule)
{
    const struct {
        const char* Name;
        const TRelease* Release;
        bool Interleaved;
        TChecksum Checksum;
        const char* SerialText;
        const char* Rule;
    } cases[] = {
        {"plain, valid", &ReleaseMK(), false, TChecksum::Valid, "\"MK-1569\"", "valid, recomputed on every save"},
        {"plain, not matching", &ReleaseG(), false, TChecksum::Invalid, "\"G-4132 \"", "does not match, left as it is"},
        {"interleaved, valid", &ReleaseG(), true, TChecksum::Valid, "\"G-4132 \"", "valid, recomputed on every save"},
        {"interleaved, not matching", &ReleaseMK(), true, TChecksum::Invalid, "\"MK-1569\"",
         "does not match, left as it is"},
        {"plain, odd length", &ReleaseMK(), false, TChecksum::OddLength, "\"MK-1569\"", "odd image length, left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRomOnDisk rom = MakeRomOnDisk(*c.Release, c.Interleaved, c.Checksum, 70);
        WriteBytes(Path("game.rom").toStdString(), rom.File);
        const TRun run = Quillfont({"info", Path("game.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        auto info = KeyValues(run.Out);
        EXPECT_EQ(info["layout"], c.Interleaved ? "interleaved" : "plain");
        // "size" is the length of the file on disk and "image-size" that of the plain image, so
        // the two are checked against different buffers.
        EXPECT_EQ(info["size"], std::to_string(rom.File.size()));
        EXPECT_EQ(info["image-size"], std::to_string(rom.Plain.size()));
        EXPECT_EQ(info["serial"], std::string(c.Release->Serial));
        // The quotes make the trailing space of "G-4132 " visible, which the unquoted serial does
        // not.
        EXPECT_EQ(info["serial-text"], c.SerialText);
        EXPECT_EQ(info["main-offset"], std::to_string(c.Release->MainFontOffset));
        // The checksum is stored high byte first: 0x12 and 0x34 read as 0x1234. It is taken from
        // the plain image, because in a dump these positions hold other bytes.
        EXPECT_EQ(info["checksum-stored"], Hex16(std::uint16_t(rom.Plain[398] << 8 | rom.Plain[399])));
        EXPECT_EQ(info["checksum-computed"],
                  c.Checksum == TChecksum::OddLength ? "none" : Hex16(HeaderChecksumOf(rom.Plain)));
        EXPECT_EQ(info["checksum-rule"], c.Rule);
    }
}

// Both layouts through import: -o writes the file in the layout it had, the
// patch turns the plain image into the saved one, and the checksum follows
// its rule in both.
TEST_F(QuillfontTest, ImportWritesTheLayoutBackAndPatchesThePlainImage)
{
    const struct {
        const char* Name;
        const TRelease* Release;
        bool Interleaved;
        TChecksum Checksum;
        const char* Patch;  // nullptr: -o only
        bool Output;        // -o as well
    } cases[] = {
        {"plain, valid checksum, -o", &ReleaseMK(), false, TChecksum::Valid, nullptr, true},
        {"interleaved, valid checksum, -o", &ReleaseG(), true, TChecksum::Valid, nullptr, true},
        {"interleaved, checksum not matching, -o and .bps", &ReleaseMK(), true, TChecksum::Invalid, "fix.bps", true},
        {"plain, .ips alone", &ReleaseG(), false, TChecksum::Valid, "fix.ips", false},
        {"interleaved, .IPS with -o", &ReleaseG(), true, TChecksum::Valid, "FIX.IPS", true},
        {"interleaved, .bps alone", &ReleaseMK(), true, TChecksum::Valid, "fix.bps", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share one folder. Files of an earlier case have to go, or the check that
        // new.rom was not written would find an old one.
        for (const QString& name : Entries())
            ASSERT_TRUE(QFile::remove(Path(name)));
        const TRomOnDisk rom = MakeRomOnDisk(*c.Release, c.Interleaved, c.Checksum, 80);
        WriteBytes(Path("game.rom").toStdString(), rom.File);
        ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);

        // One pixel in each set, each to a palette code it did not have.
        QImage picture = LoadArgb(Path("fonts.png"));
        // The expectation is always the plain image. For a dump it is interleaved again only when
        // compared with the file.
        Bytes expected = rom.Plain;
        // The first point is in Main; the second, in picture row 11, is Yellow's row 4.
        for (const auto& [x, y] : {std::pair{12, 3}, std::pair{200, 11}}) {
            const TSetPixel p = PixelOfPicture(x, y);
            // Code 1, or 6 where the pixel already is 1. Both have a palette colour, so the edit
            // is a real change and the import can read it back.
            const int code = FontNibble(rom.Plain, *c.Release, p.Set, p.Column, p.Row) == 1 ? 6 : 1;
            picture.setPixel(x, y, GetColor(code));
            SetFontNibble(expected, *c.Release, p.Set, p.Column, p.Row, code);
        }
        ASSERT_TRUE(picture.save(Path("edited.png")));
        // Done after both edits, because the sum has to be taken over the edited bytes. In the
        // other case the stored value must stay as it was.
        if (c.Checksum == TChecksum::Valid)
            SetHeaderChecksum(expected);

        QStringList args = {"import", Path("game.rom"), Path("edited.png")};
        if (c.Output)
            args << "-o" << Path("new.rom");
        if (c.Patch)
            args << "--patch" << Path(QString::fromLatin1(c.Patch));
        const TRun run = Quillfont(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        auto out = KeyValues(run.Out);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            changed += expected[i] != rom.Plain[i];
        // The two edits change one byte each, in different sets. With a valid checksum at least
        // one of its two bytes changes as well, which makes 3; both may change, so this is a lower
        // bound and the exact count is compared below.
        EXPECT_GE(changed, c.Checksum == TChecksum::Valid ? 3u : 2u);
        EXPECT_EQ(out["changed-bytes"], std::to_string(changed));

        if (c.Output) {
            const Bytes saved = ReadBytes(Path("new.rom").toStdString());
            // 81 is the seed MakeRomOnDisk used for the dump, so a correct save equals a fresh
            // dump of the edited image.
            EXPECT_TRUE(saved == (c.Interleaved ? MakeCopierDump(expected, 81) : expected));
            if (c.Interleaved) {
                // The first 512 bytes must be those of the file that was opened, not newly made
                // ones. Undoing the dump then checks the image by itself.
                EXPECT_TRUE(Bytes(saved.begin(), saved.begin() + 512) == Bytes(rom.File.begin(), rom.File.begin() + 512));
                EXPECT_TRUE(UndumpCopierDump(saved) == expected);
            }
            EXPECT_EQ(out["written"], Path("new.rom").toStdString());
        } else {
            EXPECT_FALSE(QFileInfo::exists(Path("new.rom")));
        }
        if (c.Patch) {
            const QString patch = Path(QString::fromLatin1(c.Patch));
            const Bytes bytes = ReadBytes(patch.toStdString());
            // Patches are made for the plain image, so this one is applied to Plain even when the
            // ROM on disk is interleaved. The dereference needs a name with a known extension,
            // which every patch name in the table has.
            EXPECT_TRUE(ApplyPatch(*PatchFormatOfName(patch), rom.Plain, bytes) == expected);
            EXPECT_EQ(out["patch-written"], patch.toStdString());
        }
        EXPECT_TRUE(ReadBytes(Path("game.rom").toStdString()) == rom.File) << "ROM itself must not change";
    }
}

// --patch-base: the patch starts from another clean ROM of the same
// release and gives exactly what -o writes; another release is refused and
// nothing is written.
TEST_F(QuillfontTest, PatchAgainstAChosenCleanRomTurnsItIntoTheImportedRom)
{
    // Different seeds give two ROMs of one release with different contents. The third has a
    // release of its own and serves for the refusal at the end.
    const TRomOnDisk rom = MakeRomOnDisk(ReleaseMK(), false, TChecksum::Valid, 31);
    const TRomOnDisk clean = MakeRomOnDisk(ReleaseMK(), false, TChecksum::Valid, 32);
    const TRomOnDisk other = MakeRomOnDisk(ReleaseG(), false, TChecksum::Valid, 33);
    ASSERT_FALSE(rom.Plain == clean.Plain);
    WriteBytes(Path("game.rom").toStdString(), rom.File);
    WriteBytes(Path("clean.rom").toStdString(), clean.File);
    WriteBytes(Path("other.rom").toStdString(), other.File);
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);

    for (const char* patch : {"fix.bps", "fix.ips"}) {
        SCOPED_TRACE(patch);
        const QString patchPath = Path(QString::fromLatin1(patch));
        const TRun run = Quillfont({"import", Path("game.rom"), Path("fonts.png"), "-o", Path("new.rom"), "--patch",
                                    patchPath, "--patch-base", Path("clean.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const Bytes saved = ReadBytes(Path("new.rom").toStdString());
        // The patch is applied to the clean ROM, not to the one imported into, and must still end
        // at the file that -o wrote.
        EXPECT_TRUE(ApplyPatch(*PatchFormatOfName(patchPath), clean.Plain, ReadBytes(patchPath.toStdString())) == saved);
        // changed-bytes counts what the patch changes: CLEAN against the
        // imported ROM. The picture is ROM's own, so against ROM as opened
        // nothing changed.
        ASSERT_EQ(saved.size(), clean.Plain.size());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < saved.size(); ++i)
            changed += saved[i] != clean.Plain[i];
        ASSERT_GT(changed, 0u);
        EXPECT_EQ(KeyValues(run.Out)["changed-bytes"], std::to_string(changed));
    }

    // Takes away the patch of the loop above, so that finding fix.bps afterwards could only mean
    // that the refused run wrote it.
    QFile::remove(Path("fix.bps"));
    const TRun refused = Quillfont({"import", Path("game.rom"), Path("fonts.png"), "--patch", Path("fix.bps"),
                                    "--patch-base", Path("other.rom")});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("other.rom"), std::string::npos) << refused.Err;
    EXPECT_FALSE(QFileInfo::exists(Path("fix.bps")));
    // The base is of the right release, so the missing --patch is the only mistake and the status
    // is 1, not the 2 of a refused file.
    EXPECT_EQ(Quillfont({"import", Path("game.rom"), Path("fonts.png"), "-o", Path("x.rom"), "--patch-base",
                         Path("clean.rom")}).Status,
              1)
        << "a base without a patch is a usage error";
}

TEST_F(QuillfontTest, RefusedImportsWithAPatchWriteNothing)
{
    // A stray colour: status 3, neither the patch nor OUT.
    const Bytes rom = WriteRom("game.rom", ReleaseMK(), 90);
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);
    QImage picture = LoadArgb(Path("fonts.png"));
    picture.setPixel(7, 1, qRgb(3, 3, 3));
    ASSERT_TRUE(picture.save(Path("edited.png")));
    // Both outputs are asked for at once, so the folder listing shows that neither is written
    // before the colours have been checked.
    for (const char* patch : {"fix.bps", "fix.ips"}) {
        SCOPED_TRACE(patch);
        const TRun run
            = Quillfont({"import", Path("game.rom"), Path("edited.png"), "--patch", Path(patch), "-o", Path("new.rom")});
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Entries(), QStringList({"edited.png", "fonts.png", "game.rom"}));
    }

    // IPS cannot reach past 16 MiB: status 2, the message names the patch,
    // and OUT is not written either.
    WriteRom("big.rom", ReleaseG(), 91, MaxIpsImageSize + 2);
    // Uses fonts.png and not edited.png, whose stray colour would end the run with status 3 before
    // the size limit could show.
    const TRun run = Quillfont({"import", Path("big.rom"), Path("fonts.png"), "--patch", Path("big.ips"), "-o",
                                Path("big-new.rom")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(Path("big.ips").toStdString()), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("16 MiB"), std::string::npos) << run.Err;
    // Neither big.ips nor big-new.rom is there: a patch that cannot be made also holds back the
    // ROM, although the ROM alone could have been written.
    EXPECT_EQ(Entries(), QStringList({"big.rom", "edited.png", "fonts.png", "game.rom"}));
}

// The build's make-demo-rom, as the build system names it.
QString MakeDemoRomExe()
{
    return QStringLiteral(MAKE_DEMO_ROM_EXE);
}

TEST_F(QuillfontTest, MakeDemoRomPrintsItsUsageAndRefusesUnknownArguments)
{
    const QString exe = MakeDemoRomExe();
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << "build make-demo-rom: " << exe.toStdString();
    // Quillfont() runs whichever program the launch names. The working folder is the test's own,
    // so the bare name demo.rom ends up where Entries() looks.
    const TLaunch launch{exe, dir_.path()};
    // The one case that writes a file comes last. Earlier, its demo.rom would show up in the
    // listings of the cases after it; it is also the file that info reads below.
    const struct {
        QStringList Args;
        int Status;
        bool Usage;         // the usage text is printed (stdout on status 0, else stderr)
        QStringList Files;  // the folder afterwards
    } cases[] = {
        {{"--help"}, 0, true, {}},
        {{"demo.rom", "-h"}, 0, true, {}},
        {{"--bogus", "demo.rom"}, 1, true, {}},
        {{"demo.rom", "x"}, 1, true, {}},
        {{}, 1, true, {}},
        {{"demo.rom", "g", "more"}, 1, true, {}},
        {{"--interleaved", "demo.rom", "g"}, 0, false, {"demo.rom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun run = Quillfont(c.Args, launch);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        // Help that was asked for goes to standard output, while usage shown because of a mistake
        // goes to standard error.
        const std::string& usageStream = c.Status == 0 ? run.Out : run.Err;
        // Compares two truth values, so the usage text must also be absent when a ROM was made.
        EXPECT_EQ(usageStream.find("usage: make-demo-rom") != std::string::npos, c.Usage) << usageStream;
        EXPECT_EQ(Entries(), c.Files);
    }
    // The interleaved demo is a dump of the G release with a valid checksum.
    const TRun info = Quillfont({"info", Path("demo.rom")});
    ASSERT_EQ(info.Status, 0) << info.Err;
    // Reading the ROM back with quillfont checks the generator's output by what the program
    // recognises in it, not by its bytes.
    auto values = KeyValues(info.Out);
    EXPECT_EQ(values["layout"], "interleaved");
    EXPECT_EQ(values["serial"], std::string(ReleaseG().Serial));
    EXPECT_EQ(values["checksum-rule"], "valid, recomputed on every save");
}

} // namespace
