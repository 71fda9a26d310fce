// quillfont, run as a separate process on generated ROM images: what each
// command prints and writes, its exit statuses, and that nothing is written
// when an input is refused.
#include "exchange/Exchange.h"
#include "fontdata/FontSet.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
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

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Which quillfont to start and where; by default the built executable in
// the test's current folder.
struct TLaunch {
    QString Exe = QStringLiteral(QUILLFONT_EXE);
    QString WorkDir;                    // empty: the test's current folder
};

// Runs quillfont as scripts on a machine without a display do: the test's
// environment without the variables that name a display or a Qt platform.
TRun Quillfont(const QStringList& args, const TLaunch& launch = {})
{
    QProcess process;
    if (!launch.WorkDir.isEmpty())
        process.setWorkingDirectory(launch.WorkDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(launch.Exe, args);
    EXPECT_TRUE(process.waitForStarted(-1)) << process.errorString().toStdString();
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    TRun run;
    run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> map;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << "not a key: value line: " << line;
        if (colon != std::string::npos) {
            EXPECT_TRUE(map.emplace(line.substr(0, colon), line.substr(colon + 2)).second) << "repeated: " << line;
        }
        start = end + 1;
    }
    return map;
}

int CountLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        n += text.compare(start, prefix.size(), prefix) == 0;
        start = end + 1;
    }
    return n;
}

TFontData Decoded(const Bytes& rom)
{
    TFontData data;
    EXPECT_EQ(LoadFontFromImage(data, rom), TLoadOutcome::Loaded);
    return data;
}

const std::array<const TRelease*, 2> Releases = {&ReleaseMK(), &ReleaseG()};

// Where a picture pixel of the exchange layout lives in the ROM image:
// the byte and whether it is the high (left) nibble.
struct TNibble {
    std::size_t Byte;
    bool High;
};
TNibble NibbleOf(const TRelease& release, int x, int y)
{
    const FontSet set = y < FontHeight ? FontSet::Main : FontSet::Yellow;
    const int row = y % FontHeight;
    const int offset = release.FontOffset(set);
    const std::size_t pixel = std::size_t(row) * std::size_t(FontSetLayout(set).Width) + std::size_t(x);
    return {std::size_t(offset) + pixel / 2, pixel % 2 == 0};
}
int NibbleValue(const Bytes& rom, TNibble n)
{
    return n.High ? rom[n.Byte] >> 4 : rom[n.Byte] & 15;
}
void SetNibble(Bytes& rom, TNibble n, int code)
{
    rom[n.Byte] = n.High ? std::uint8_t((rom[n.Byte] & 0x0F) | (code << 4)) : std::uint8_t((rom[n.Byte] & 0xF0) | code);
}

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

QImage LoadArgb(const QString& path)
{
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

class QuillfontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Writes a generated ROM of `release` and returns its bytes.
    Bytes WriteRom(const QString& name, const TRelease& release, std::uint32_t seed = 7,
                   std::size_t size = DefaultRomSize)
    {
        Bytes rom = MakeRom(release, size, seed, TFontFill::AllCodes);
        WriteBytes(Path(name).toStdString(), rom);
        return rom;
    }

    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir_;
};

TEST_F(QuillfontTest, InfoReportsReleaseSizeAndCodeCountsOfBothReleases)
{
    for (const TRelease* release : Releases) {
        SCOPED_TRACE(std::string(release->Serial));
        const std::size_t size = DefaultRomSize + 13;  // an odd size, so it is read, not assumed
        const Bytes rom = WriteRom("game.rom", *release, 11, size);

        const TRun run = Quillfont({"info", Path("game.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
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
                ++expected[std::size_t(rom[std::size_t(offset + k)] >> 4)];
                ++expected[std::size_t(rom[std::size_t(offset + k)] & 15)];
            }
            int withoutPalette = 0;
            for (int code = 0; code < 16; ++code) {
                const bool unpaletted = code == 2 || code == 5 || code == 10 || code == 11 || code == 13 || code == 14;
                const std::string n = std::to_string(expected[std::size_t(code)]);
                EXPECT_EQ(info[key + "-code-" + "0123456789ABCDEF"[code]],
                          unpaletted ? n + " (no palette colour)" : n)
                    << key << " code " << code;
                if (unpaletted)
                    withoutPalette += expected[std::size_t(code)];
            }
            ASSERT_GT(withoutPalette, 0) << "the fixture must hold codes without a palette colour";
            EXPECT_EQ(info[key + "-without-palette-colour"], std::to_string(withoutPalette));
        }

        const TRun quiet = Quillfont({"-q", "info", Path("game.rom")});
        EXPECT_EQ(quiet.Status, 0);
        EXPECT_EQ(quiet.Out, "");
    }
}

TEST_F(QuillfontTest, WrongRomIsRefusedByEveryCommandAndNothingIsWritten)
{
    Bytes changedSerial = MakeRom(ReleaseG(), DefaultRomSize, 3);
    changedSerial[SerialOffset + SerialLength - 1] = 0x21;  // "G-4132!" instead of "G-4132 "
    Bytes cutSerial = MakeRom(ReleaseMK(), DefaultRomSize, 3);
    cutSerial.resize(SerialOffset + SerialLength - 1);
    const struct {
        const char* Name;
        Bytes Rom;
    } cases[] = {
        {"last serial byte changed", changedSerial},
        {"serial cut by the end of the file", cutSerial},
        {"empty file", {}},
    };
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

TEST_F(QuillfontTest, RefusedInputsAndFailedWritesGiveStatus2)
{
    WriteRom("game.rom", ReleaseMK());
    WriteBytes(Path("garbage.png").toStdString(), Bytes(200, 0x5A));
    Bytes tooShort = MakeRom(ReleaseMK(), std::size_t(ReleaseMK().YellowFontOffset) + 100, 5);
    WriteBytes(Path("short.rom").toStdString(), tooShort);
    const QString missingDir = Path("no-such-dir/out");
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.png")}).Status, 0);

    const struct {
        const char* Name;
        QStringList Args;
        const char* Message;
    } cases[] = {
        {"ROM missing", {"info", Path("missing.rom")}, "Cannot open file"},
        {"ROM recognised but too short", {"info", Path("short.rom")}, "too short"},
        {"picture not a PNG", {"import", Path("game.rom"), Path("garbage.png"), "-o", Path("new.rom")}, "cannot be read"},
        {"picture missing", {"import", Path("game.rom"), Path("missing.png"), "-o", Path("new.rom")}, "Cannot open file"},
        {"OUT cannot be created", {"import", Path("game.rom"), Path("fonts.png"), "-o", missingDir + ".rom"},
         "Cannot create file"},
        {"picture cannot be created", {"export", Path("game.rom"), missingDir + ".bmp"}, "Cannot create file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Quillfont(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Entries(), QStringList({"fonts.png", "game.rom", "garbage.png", "short.rom"}));
    }
}

TEST_F(QuillfontTest, ExportWritesTheLibrarysPictureAsBmpAndPng)
{
    for (const TRelease* release : Releases) {
        SCOPED_TRACE(std::string(release->Serial));
        const Bytes rom = WriteRom("game.rom", *release, 21);
        const TFontData data = Decoded(rom);
        const TBitmap32 picture = BuildExchangePicture(data.MainFontBitmap, data.YellowFontBitmap);

        for (const char* name : {"fonts.bmp", "FONTS.BMP"}) {
            const TRun run = Quillfont({"export", Path("game.rom"), Path(name)});
            ASSERT_EQ(run.Status, 0) << run.Err;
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

TEST_F(QuillfontTest, ExportThenImportUnchangedGivesTheSameRom)
{
    for (const TRelease* release : Releases) {
        for (const char* picture : {"fonts.bmp", "fonts.png"}) {
            SCOPED_TRACE(std::string(release->Serial) + " " + picture);
            const Bytes rom = WriteRom("game.rom", *release, 31);
            ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path(picture)}).Status, 0);

            const TRun run = Quillfont({"import", Path("game.rom"), Path(picture), "-o", Path("new.rom")});
            ASSERT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadBytes(Path("new.rom").toStdString()), rom);
            EXPECT_EQ(KeyValues(run.Out)["changed-bytes"], "0");

            // In place, with --output spelled out.
            ASSERT_EQ(Quillfont({"import", Path("game.rom"), Path(picture), "--output", Path("game.rom")}).Status, 0);
            EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom);
        }
    }
}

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
            const TNibble n = NibbleOf(*release, e.X, e.Y);
            // The next palette code after the pixel's own one, so every edit is a change.
            const int old = NibbleValue(rom, n);
            std::size_t i = 0;
            while (i < Palette.size() && Palette[i].Code <= old)
                ++i;
            const TPaletteEntry& now = Palette[i % Palette.size()];
            ASSERT_NE(now.Code, old);
            picture.setPixel(e.X, e.Y, now.Color);
            SetNibble(expected, n, now.Code);
        }
        picture.setPixel(380, 10, qRgb(0x12, 0x34, 0x56));  // black block: no code, ignored
        ASSERT_TRUE(picture.save(Path("edited.png")));

        const TRun run = Quillfont({"import", Path("game.rom"), Path("edited.png"), "-o", Path("new.rom")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const Bytes written = ReadBytes(Path("new.rom").toStdString());
        EXPECT_EQ(written, expected);
        EXPECT_EQ(KeyValues(run.Out)["changed-bytes"], std::to_string(std::size(edits)));
        EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom) << "ROM itself must not change";
    }
}

TEST_F(QuillfontTest, ColorsWithoutCodeGiveStatus3ListThePixelsAndWriteNothing)
{
    const QRgb stray = qRgb(0x12, 0x34, 0x56);
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Pixels;  // picture x, y
        bool InPlace;                             // -o names the ROM itself
        std::vector<std::string> Lines;           // expected at the head of the list
        int ListedLines;
        const char* Tail;
    };
    std::vector<std::pair<int, int>> many;
    for (int x = 30; x < 55; ++x)
        many.push_back({x, 2});
    const TCase cases[] = {
        {"one Yellow pixel, OUT absent", {{5, 10}}, false,
         {"  Yellow column 5, row 3 (picture 5,10): #123456"}, 1, nullptr},
        {"25 Main pixels, OUT is the ROM", many, true,
         {"  Main column 30, row 2 (picture 30,2): #123456", "  Main column 31, row 2 (picture 31,2): #123456"}, 20,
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

        const QString out = c.InPlace ? Path("game.rom") : Path("new.rom");
        const TRun run = Quillfont({"import", Path("game.rom"), Path("edited.png"), "-o", out});
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(std::to_string(c.Pixels.size()) + (c.Pixels.size() == 1 ? " pixel has" : " pixels have")),
                  std::string::npos)
            << run.Err;
        std::size_t at = 0;
        for (const std::string& line : c.Lines) {
            at = run.Err.find(line + "\n", at);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << run.Err;
        }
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
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("alone/bin")));
    const QString exe = Path("alone/bin/quillfont");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLFONT_EXE), exe));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("work")));
    const TLaunch launch{exe, Path("work")};

    const Bytes rom = WriteRom("game.rom", ReleaseG(), 61);
    const TFontData data = Decoded(rom);
    const TBitmap32 picture = BuildExchangePicture(data.MainFontBitmap, data.YellowFontBitmap);

    const TRun exported = Quillfont({"export", Path("game.rom"), Path("fonts.png")}, launch);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_EQ(exported.Err, "");
    const QImage png = LoadArgb(Path("fonts.png"));
    EXPECT_EQ(DifferingPixels(png, picture), 0);

    // Other formats that only Qt's readers take; the picture's pixels are
    // all code colours, so the import gives back the very ROM.
    ASSERT_TRUE(png.convertToFormat(QImage::Format_RGB32).save(Path("fonts24.bmp")));
    ASSERT_TRUE(png.save(Path("fonts.tiff")));
    for (const char* name : {"fonts.png", "fonts24.bmp", "fonts.tiff"}) {
        SCOPED_TRACE(name);
        const QString out = Path(QStringLiteral("from-%1.rom").arg(QLatin1String(name)));
        const TRun run = Quillfont({"import", Path("game.rom"), Path(QLatin1String(name)), "-o", out}, launch);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(ReadBytes(out.toStdString()), rom);
    }
}

TEST_F(QuillfontTest, UsageErrorsGiveStatus1AndAHint)
{
    const Bytes rom = WriteRom("game.rom", ReleaseMK());
    ASSERT_EQ(Quillfont({"export", Path("game.rom"), Path("fonts.bmp")}).Status, 0);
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
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = Quillfont(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("quillfont --help"), std::string::npos) << run.Err;
        EXPECT_EQ(Entries(), QStringList({"fonts.bmp", "game.rom"}));
        EXPECT_EQ(ReadBytes(Path("game.rom").toStdString()), rom);
    }
}

TEST_F(QuillfontTest, HelpListsCommandsAndExitStatuses)
{
    const TRun help = Quillfont({"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const char* text : {"info ROM", "export ROM PICTURE", "import ROM PICTURE -o OUT", "Exit status",
                             "3  the picture has colours without a code", "--quiet"})
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;

    const TRun version = Quillfont({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("quillfont ", 0), 0u) << version.Out;
}

} // namespace
