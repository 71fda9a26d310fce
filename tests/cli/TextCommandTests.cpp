// quillfont glyphs, render and measure, run as a separate process on a
// generated ROM whose fonts hold a few glyphs drawn here: the maps written,
// the pixels drawn, the widths and problems printed, and the statuses.
#include "Cli.h"

#include "exchange/ExchangeCore.h"
#include "fontdata/FontSet.h"
#include "fontdata/Palette.h"
#include "fontdata/RomImage.h"
#include "support/RomFactory.h"
#include "text/MapFileCases.h"

#include "QuillfontProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TRows = std::vector<std::string>;

// The fixture's fonts. Main: background (code F) everywhere but 'A' in
// columns 7-8 and 'B' in columns 10-12, column 9 empty between them.
// Yellow: background (code C) everywhere but one glyph in columns 20-21.
// '#' is code 1 (black), '+' code 3, '.' the background.
const TRows GlyphA = {"#.", "##", ".#", "#.", "##", ".#", "#."};
// Row 3 is blank, but each of the three columns has colour in some other row, so a search for
// empty columns takes B as one glyph.
const TRows GlyphB = {"+++", "+.+", "+++", "...", "+.+", "+++", "..+"};
const TRows GlyphY = {"#.", "#.", "##", ".#", ".#", "##", "#."};

// Sets the coloured pixels and leaves those marked '.' as they are, so the background must be in
// place before this runs. The glyph needs FontHeight rows; column is a font column, counted from
// 0.
void Draw(Bytes& rom, FontSet set, int column, const TRows& glyph)
{
    for (int y = 0; y < FontHeight; ++y)
        for (std::size_t i = 0; i < glyph[std::size_t(y)].size(); ++i) {
            const char c = glyph[std::size_t(y)][i];
            if (c != '.')
                SetFontNibble(rom, ReleaseMK(), set, column + int(i), y, c == '#' ? 1 : 3);
        }
}

// Fills before it draws: whatever MakeRom put into the fonts would otherwise show up as extra
// glyphs and upset the counts the tests expect.
Bytes MakeTextRom()
{
    Bytes rom = MakeRom(ReleaseMK(), DefaultRomSize, 9);
    for (FontSet set : AllFontSets)
        for (int y = 0; y < FontHeight; ++y)
            for (int x = 0; x < FontSetLayout(set).Width; ++x)
                SetFontNibble(rom, ReleaseMK(), set, x, y, set == FontSet::Main ? 15 : 12);
    // Main's first editable column is 7, so A sits at the very start of the range searched for
    // glyphs. Column 9 stays empty; without it A and B would merge into one glyph.
    Draw(rom, FontSet::Main, 7, GlyphA);
    Draw(rom, FontSet::Main, 10, GlyphB);
    Draw(rom, FontSet::Yellow, 20, GlyphY);
    return rom;
}

// qRgb sets alpha to 255, so comparing whole values also demands that the written pictures are
// opaque.
const QRgb MainBack = qRgb(0xE8, 0xE4, 0xE8);    // code F
const QRgb YellowBack = qRgb(0xE8, 0xE4, 0x00);  // code C

// The colour a letter of an expected picture stands for.
QRgb ColorOf(char c, QRgb back)
{
    // Letters without a case fall to the background, '.' among them. 'm' is the block drawn for a
    // character the map lacks.
    switch (c) {
    case '#': return qRgb(0, 0, 0);
    case '+': return qRgb(0xA6, 0x41, 0x21);
    case 'm': return qRgb(0xFF, 0x00, 0xFF);
    default: return back;
    }
}

// Compares a picture with hand-worked rows, each letter `scale` x `scale`
// pixels; the first difference is reported.
void ExpectPicture(const QImage& image, const TRows& rows, QRgb back, int scale = 1)
{
    // A picture that failed to load is null and has width 0, so it stops here, before pixels are
    // read. The ASSERT returns from this helper alone; the calling test goes on with its next
    // statement.
    ASSERT_EQ(image.width(), int(rows[0].size()) * scale);
    ASSERT_EQ(image.height(), int(rows.size()) * scale);
    int differing = 0;
    std::string first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Integer division maps a block of pixels to its letter: at scale 3 the pixels x = 3,
            // 4 and 5 give letter 1. The rows must be equally long, since the width check looks at
            // rows[0] alone.
            const QRgb want = ColorOf(rows[std::size_t(y / scale)][std::size_t(x / scale)], back);
            // The increment runs just for pixels that differ, so it counts them, and its old value
            // 0 marks the first one met, scanning row by row.
            if (image.pixel(x, y) != want && differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

// Builds the expected picture in the bitmap type that EncodeBmp32 takes. There is no scale here,
// which is why the render test compares bytes at scale 1 alone.
TBitmap32 BitmapOf(const TRows& rows, QRgb back)
{
    TBitmap32 picture(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, ColorOf(rows[std::size_t(y)][std::size_t(x)], back));
    return picture;
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder holding just
// game.rom, and the folder goes away with dir_. What else a test needs, such as a map, it writes
// through the helpers.
class TextCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works in a folder
        // that could not be made.
        ASSERT_TRUE(dir_.isValid());
        rom_ = MakeTextRom();
        WriteBytes(Std(Path("game.rom")), rom_);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Sorted names, so two listings can be compared with ==. That shows files added or removed,
    // not a file whose contents were overwritten.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    void WriteText(const QString& name, const std::string& text)
    {
        // Copying char by char keeps the bytes as given: CR LF stays two bytes, and \xFF, negative
        // where char is signed, becomes 255.
        WriteBytes(Std(Path(name)), Bytes(text.begin(), text.end()));
    }
    std::string ReadText(const QString& name) const
    {
        const Bytes bytes = ReadBytes(Std(Path(name)));
        return std::string(bytes.begin(), bytes.end());
    }

    // Main's map of the fixture by gaps: A, B and the added space.
    void MakeMainMap()
    {
        // Runs the real command, so main.fnt and main.png both appear; tests that compare folder
        // listings call this before taking the first one. The advances it gives, A 3, B 4 and
        // space 3, underlie the widths in the render and measure tables.
        const TRun run = Quillfont({"glyphs", Path("game.rom"), "--set", "main", "--chars", "AB", "-o", Path("main.fnt")});
        ASSERT_EQ(run.Status, 0) << run.Err;
    }

    QTemporaryDir dir_;
    // The bytes behind game.rom, kept so that tests can derive a copier's dump or a ROM with a
    // wrong serial from them.
    Bytes rom_;
};

TEST_F(TextCommandTest, GlyphsWritesTheMapAndItsPagePictureAndSaysWhenCountsDiffer)
{
    const std::string main = "info face=\"Main\"";
    const std::string spaceAt7 = "char id=32 x=7 y=0 width=0 height=7 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15";
    const std::string a = "char id=65 x=7 y=0 width=2 height=7 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15";
    const std::string b = "char id=66 x=10 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15";
    const struct {
        const char* Name;
        QStringList Args;          // after ROM and before -o
        FontSet Set;
        int Status;
        std::string Err;
        int Glyphs;                // the map's count, the space included
        std::vector<std::string> Lines;  // in the map
        std::vector<std::string> Absent;
    } cases[] = {
        {"by gaps, as many characters as glyphs", {"--set", "main", "--chars", "AB"}, FontSet::Main, 0, "", 3, {main, a, b, spaceAt7}, {}},
        {"one character more", {"--set", "MAIN", "--chars", "ABC"}, FontSet::Main, 4, "glyphs: 2 found, 3 characters given\n", 3,
         {a, b}, {"char id=67 "}},
        {"one character fewer", {"--set", "main", "--chars", "A"}, FontSet::Main, 4, "glyphs: 2 found, 1 characters given\n", 2,
         {a, spaceAt7}, {"char id=66 "}},
        {"gap and space given", {"--set", "main", "--chars", "AB", "--gap", "0", "--space", "5"}, FontSet::Main, 0, "", 3,
         {"char id=65 x=7 y=0 width=2 height=7 xoffset=0 yoffset=0 xadvance=2 ",
          "char id=66 x=10 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=3 ",
          "char id=32 x=7 y=0 width=0 height=7 xoffset=0 yoffset=0 xadvance=5 "},
         {}},
        {"by cells", {"--set", "main", "--chars", "AB", "--cell", "3"}, FontSet::Main, 0, "", 3,
         {"char id=65 x=7 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=3 ",
          "char id=66 x=10 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=3 "},
         {}},
        // 382 editable columns hold one cell of 200.
        {"by cells, more characters than cells", {"--set", "main", "--chars", "ABC", "--cell", "200"}, FontSet::Main, 4,
         "glyphs: 1 found, 3 characters given\n", 2, {"char id=65 x=7 y=0 width=200 "}, {"char id=66 "}},
        {"Yellow", {"--set", "yellow", "--chars", "Y"}, FontSet::Yellow, 0, "", 2,
         {"info face=\"Yellow\"", "common lineHeight=8 base=7 scaleW=368 scaleH=7 pages=1 packed=0",
          "char id=89 x=20 y=0 width=2 height=7 xoffset=0 yoffset=0 xadvance=3 "},
         {}},
    };
    TFontData data;
    ASSERT_EQ(LoadFontFromImage(data, rom_).Outcome, TLoadOutcome::Loaded);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& name : {QStringLiteral("map.fnt"), QStringLiteral("map.png")})
            QFile::remove(Path(name));
        const TRun run = Quillfont(QStringList{"glyphs", Path("game.rom")} + c.Args + QStringList{"-o", Path("map.fnt")});
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "written: " + Std(Path("map.png")) + "\nwritten: " + Std(Path("map.fnt")) + "\nglyphs: "
                               + std::to_string(c.Glyphs) + "\n");

        const std::string map = ReadText("map.fnt");
        EXPECT_NE(map.find("\nchars count=" + std::to_string(c.Glyphs) + "\n"), std::string::npos) << map;
        EXPECT_NE(map.find("\npage id=0 file=\"map.png\"\n"), std::string::npos) << map;
        for (const std::string& line : c.Lines)
            EXPECT_NE(map.find(line), std::string::npos) << line << "\n" << map;
        for (const std::string& line : c.Absent)
            EXPECT_EQ(map.find(line), std::string::npos) << line << "\n" << map;

        // The page picture is the whole set, colours exact, the background's
        // alpha 0 and the ink's opaque.
        const QImage page = QImage(Path("map.png")).convertToFormat(QImage::Format_ARGB32);
        const TBitmap32& font = data.FontBitmap(c.Set);
        const QRgb back = c.Set == FontSet::Main ? MainBack : YellowBack;
        ASSERT_EQ(page.width(), font.Width());
        ASSERT_EQ(page.height(), FontHeight);
        int differing = 0;
        for (int y = 0; y < FontHeight; ++y)
            for (int x = 0; x < font.Width(); ++x) {
                const QRgb rgb = font.Pixel(x, y) & 0xFFFFFF;
                differing += page.pixel(x, y) != (rgb == (back & 0xFFFFFF) ? rgb : rgb | 0xFF000000u);
            }
        EXPECT_EQ(differing, 0);
    }

    // Quiet: only the mismatch.
    const TRun quiet = Quillfont({"-q", "glyphs", Path("game.rom"), "--set", "main", "--chars", "ABC", "-o", Path("q.fnt")});
    EXPECT_EQ(quiet.Status, 4);
    EXPECT_EQ(quiet.Out, "");
    EXPECT_EQ(quiet.Err, "glyphs: 2 found, 3 characters given\n");
}

TEST_F(TextCommandTest, RenderDrawsTheMapsGlyphsFromTheRom)
{
    MakeMainMap();
    const struct {
        const char* Name;
        QStringList Args;
        int Scale;
        TRows Rows;
        int Status;
        std::string Err;
    } cases[] = {
        // A at 0-1 and an advance of 3, B at 3-5 and 4: the ink ends at 6.
        {"upright", {"--text", "AB"}, 1,
         {"#..+++", "##.+.+", ".#.+++", "#.....", "##.+.+", ".#.+++", "#....+"}, 0, ""},
        // Rows 0-1 two to the right, rows 2-3 one, 2 columns wider.
        {"italic", {"--text", "AB", "--italic"}, 1,
         {"..#..+++", "..##.+.+", "..#.+++.", ".#......", "##.+.+..", ".#.+++..", "#....+.."}, 0, ""},
        {"scale 3", {"--text", "AB ", "--scale", "3"}, 3,
         {"#..+++", "##.+.+", ".#.+++", "#.....", "##.+.+", ".#.+++", "#....+"}, 0, ""},
        // Z: a magenta block in columns 3-6, the pen 5 on, B from column 8.
        {"missing character", {"--text", "AZB"}, 1,
         {"#..mmmm.+++", "##.mmmm.+.+", ".#.mmmm.+++", "#..mmmm....", "##.mmmm.+.+", ".#.mmmm.+++",
          "#..mmmm...+"},
         4, "text:1:2: 'Z' is not in the map\n"},
        // Lines 8 rows apart; the picture as wide as the wider line (B, 3).
        {"two lines", {"--text", "A\nB"}, 1,
         {"#..", "##.", ".#.", "#..", "##.", ".#.", "#..", "...", "+++", "+.+", "+++", "...", "+.+", "+++", "..+"},
         0, ""},
    };
    for (const auto& c : cases) {
        for (const char* name : {"out.png", "out.bmp"}) {
            SCOPED_TRACE(std::string(c.Name) + " " + name);
            const QString out = Path(QLatin1String(name));
            const TRun run = Quillfont(QStringList{"render", Path("game.rom"), Path("main.fnt")} + c.Args
                                       + QStringList{"-o", out});
            EXPECT_EQ(run.Status, c.Status);
            EXPECT_EQ(run.Err, c.Err);
            EXPECT_EQ(run.Out, "written: " + Std(out) + "\n");
            ExpectPicture(QImage(out).convertToFormat(QImage::Format_ARGB32), c.Rows, MainBack, c.Scale);
            if (c.Scale == 1 && QString::fromLatin1(name).endsWith(QLatin1String(".bmp"))) {
                EXPECT_TRUE(ReadBytes(Std(out)) == EncodeBmp32(BitmapOf(c.Rows, MainBack)))
                    << "not the exchange writer's 32-bit BMP";
            }
        }
    }
}

// A copier's interleaved dump of the fixture is read as export reads it: the
// same map, the same picture.
TEST_F(TextCommandTest, ACopiersDumpGivesTheSameMapAndPicture)
{
    WriteBytes(Std(Path("dump.rom")), MakeCopierDump(rom_, 3));
    for (const char* rom : {"game.rom", "dump.rom"}) {
        SCOPED_TRACE(rom);
        // Dropping the suffix gives "game" and "dump", from which map, page picture and rendered
        // text take their names, so the two runs do not overwrite one another.
        const QString name = QString::fromLatin1(rom).replace(QLatin1String(".rom"), QLatin1String(""));
        const TRun glyphs = Quillfont({"glyphs", Path(QLatin1String(rom)), "--set", "main", "--chars", "AB", "-o",
                                       Path(name + ".fnt")});
        ASSERT_EQ(glyphs.Status, 0) << glyphs.Err;
        const TRun render = Quillfont({"render", Path(QLatin1String(rom)), Path(name + ".fnt"), "--text", "BA", "-o",
                                       Path(name + ".bmp")});
        ASSERT_EQ(render.Status, 0) << render.Err;
    }
    std::string dumpMap = ReadText("dump.fnt");
    const std::string::size_type page = dumpMap.find("file=\"dump.png\"");
    ASSERT_NE(page, std::string::npos);
    // The page's file name is the one place where the maps must differ, so it is swapped before
    // the comparison. 15 is the length of file="dump.png": 5 for file=, 8 for the name and 2 for
    // the quotes.
    dumpMap.replace(page, 15, "file=\"game.png\"");
    EXPECT_EQ(dumpMap, ReadText("game.fnt"));
    EXPECT_TRUE(ReadBytes(Std(Path("dump.png"))) == ReadBytes(Std(Path("game.png"))));
    EXPECT_TRUE(ReadBytes(Std(Path("dump.bmp"))) == ReadBytes(Std(Path("game.bmp"))));
}

// A map written by hand: its face names Yellow, so the glyph's columns are
// Yellow's, drawn on Yellow's background.
TEST_F(TextCommandTest, RenderDrawsFromTheSetTheMapNames)
{
    // Small letters in the face name are accepted. xoffset=1 moves the 2-wide glyph one column in,
    // and the advance of 3 sets the picture's width, which gives rows such as ".#." below. No
    // yellow.png is written: render takes the pixels from the ROM and does not need the page
    // picture.
    WriteText("yellow.fnt", "info face=\"yellow\" size=7\n"
                            "common lineHeight=8 base=7 scaleW=368 scaleH=7 pages=1 packed=0\n"
                            "page id=0 file=\"yellow.png\"\n"
                            "chars count=1\n"
                            "char id=89 x=20 y=0 width=2 height=7 xoffset=1 yoffset=0 xadvance=3 page=0 chnl=15\n");
    const TRun run = Quillfont({"render", Path("game.rom"), Path("yellow.fnt"), "--text", "Y", "-o", Path("y.png")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectPicture(QImage(Path("y.png")).convertToFormat(QImage::Format_ARGB32),
                  {".#.", ".#.", ".##", "..#", "..#", ".##", ".#."}, YellowBack);
}

TEST_F(TextCommandTest, MeasurePrintsEachLinesWidthAndItsProblems)
{
    MakeMainMap();
    // The same glyphs with a kerning that pulls B one column towards A.
    std::string kerned = ReadText("main.fnt") + "kernings count=1\nkerning first=65 second=66 amount=-1\n";
    WriteText("kerned.fnt", kerned);
    WriteText("script.txt", "AB\r\nBAB\n");
    const std::string script = Std(Path("script.txt"));
    const struct {
        const char* Name;
        QStringList Args;  // after ROM and MAP
        const char* Map;
        int Status;
        std::string Out, Err;
    } cases[] = {
        // A 2 wide, advance 3; B 3 wide, advance 4; space advance 3. A line
        // is as wide as its ink: "AB A" draws its last A at 10-11.
        {"fits to its ink", {"--text", "AB A\nBB", "--max", "12"}, "main.fnt", 0, "1: 12 px\n2: 7 px\n", ""},
        {"no limit", {"--text", "AB A\nBB"}, "main.fnt", 0, "1: 12 px\n2: 7 px\n", ""},
        {"one line over", {"--text", "AB A\nBB", "--max", "11"}, "main.fnt", 4, "1: 12 px\n2: 7 px\n",
         "text:1: 12 px, over 11\n"},
        {"trailing spaces add nothing", {"--text", "BB   ", "--max", "7"}, "main.fnt", 0, "1: 7 px\n", ""},
        {"italic is 2 wider", {"--italic", "--text", "AB A\nBB", "--max", "13"}, "main.fnt", 4, "1: 14 px\n2: 9 px\n",
         "text:1: 14 px, over 13\n"},
        {"quiet", {"-q", "--text", "AB A\nBB", "--max", "10"}, "main.fnt", 4, "", "text:1: 12 px, over 10\n"},
        {"quiet, nothing wrong", {"--text", "AB", "-q"}, "main.fnt", 0, "", ""},
        // Missing characters draw 4 columns and advance 5; columns count
        // characters, not bytes.
        {"missing characters", {"--text", "A\xC3\xA9Z"}, "main.fnt", 4, "1: 12 px\n",
         "text:1:2: '\xC3\xA9' is not in the map\ntext:1:3: 'Z' is not in the map\n"},
        {"backslash n is no newline", {"--text", "A\\nB"}, "main.fnt", 4, "1: 16 px\n",
         "text:1:2: '\\' is not in the map\ntext:1:3: 'n' is not in the map\n"},
        {"empty text", {"--text", ""}, "main.fnt", 0, "1: 0 px\n", ""},
        {"text file, CR LF", {"--text-file", Path("script.txt"), "--max", "9"}, "main.fnt", 4, "1: 6 px\n2: 10 px\n",
         script + ":2: 10 px, over 9\n"},
        {"kerning", {"--text", "AB"}, "kerned.fnt", 0, "1: 5 px\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Quillfont(QStringList{"measure", Path("game.rom"), Path(QLatin1String(c.Map))} + c.Args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
}

// The ROM and the map are good here, so the refusal must come from the arguments. The cases mirror
// runs accepted above: scale 3 passes but 0, 9 and "two" do not, --gap passes alone but not beside
// --cell, and an option of another command is refused.
TEST_F(TextCommandTest, UsageErrorsGiveStatus1AndWriteNothing)
{
    MakeMainMap();
    // Taken after MakeMainMap, so that main.fnt and main.png count as known files.
    const QStringList before = Entries();
    const QString rom = Path("game.rom");
    const QString map = Path("main.fnt");
    const QString out = Path("out.png");
    const QStringList cases[] = {
        {"render", rom, map, "--text", "A", "--text-file", Path("main.fnt"), "-o", out},
        {"render", rom, map, "-o", out},
        {"measure", rom, map, "--text", "A", "--text-file", Path("main.fnt")},
        {"measure", rom, map},
        {"render", rom, map, "--text", "A", "--scale", "0", "-o", out},
        {"render", rom, map, "--text", "A", "--scale", "9", "-o", out},
        {"render", rom, map, "--text", "A", "--scale", "two", "-o", out},
        {"render", rom, map, "--text", "A"},
        {"render", rom, map, "--text", "A", "-o", Path("out.jpg")},
        {"render", rom, "--text", "A", "-o", out},
        {"render", rom, map, "--text", "A", "--max", "5", "-o", out},
        {"measure", rom, map, "--text", "A", "--max", "-1"},
        {"measure", rom, map, "--text", "A", "-o", out},
        {"glyphs", rom, "--set", "purple", "--chars", "AB", "-o", Path("x.fnt")},
        {"glyphs", rom, "--chars", "AB", "-o", Path("x.fnt")},
        {"glyphs", rom, "--set", "main", "-o", Path("x.fnt")},
        {"glyphs", rom, "--set", "main", "--chars", "AB"},
        {"glyphs", rom, "--set", "main", "--chars", "AB", "-o", Path("x.png")},
        {"glyphs", rom, "--set", "main", "--chars", "AB", "--cell", "3", "--gap", "1", "-o", Path("x.fnt")},
        {"glyphs", rom, "--set", "main", "--chars", "AB", "--cell", "0", "-o", Path("x.fnt")},
        {"glyphs", rom, "--set", "main", "--chars", "AB", "--space", "-1", "-o", Path("x.fnt")},
        {"glyphs", rom, "--set", "main", "--chars", "AB", "--italic", "-o", Path("x.fnt")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(Std(args.join(' ')));
        const TRun run = Quillfont(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("Try 'quillfont --help'"), std::string::npos) << run.Err;
        // Checked after each run, so the first failure reported names the arguments that left a
        // file behind.
        EXPECT_EQ(Entries(), before);
    }
}

// Status 2 stands for inputs that cannot be used, as against 1 for wrong usage and 4 for a run
// that finished but found problems. A character given twice belongs here and stops the run before
// a map is written, unlike a count that does not match the glyphs.
TEST_F(TextCommandTest, RefusedInputsGiveStatus2AndWriteNothing)
{
    MakeMainMap();
    // Line 5 gives a negative width.
    WriteText("bad.fnt", "info face=\"Main\" size=7\n"
                         "common lineHeight=8 base=7 scaleW=392 scaleH=7 pages=1 packed=0\n"
                         "page id=0 file=\"bad.png\"\n"
                         "chars count=1\n"
                         "char id=65 x=7 y=0 width=-2 height=7 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n");
    WriteText("bad.txt", "AB\nA\xFF\n");
    Bytes wrong = rom_;
    // One flipped bit in the serial is enough for the ROM to be refused, also by measure, which
    // draws nothing.
    wrong[SerialOffset] ^= 0x01;
    WriteBytes(Std(Path("wrong.rom")), wrong);
    // The listing has to follow the bad inputs just written, or they would count as output.
    const QStringList before = Entries();
    const QString rom = Path("game.rom");
    const QString map = Path("main.fnt");
    const struct {
        QStringList Args;
        std::string Message;
    } cases[] = {
        {{"render", rom, Path("bad.fnt"), "--text", "A", "-o", Path("out.png")}, Std(Path("bad.fnt")) + ":5: "},
        {{"measure", rom, Path("bad.fnt"), "--text", "A"}, Std(Path("bad.fnt")) + ":5: "},
        {{"measure", rom, Path("none.fnt"), "--text", "A"}, "Cannot open file"},
        {{"render", rom, map, "--text-file", Path("bad.txt"), "-o", Path("out.png")},
         Std(Path("bad.txt")) + ":2: invalid UTF-8"},
        {{"measure", rom, map, "--text-file", Path("bad.txt")}, Std(Path("bad.txt")) + ":2: invalid UTF-8"},
        {{"measure", rom, map, "--text-file", Path("none.txt")}, "Cannot open file"},
        {{"render", Path("wrong.rom"), map, "--text", "A", "-o", Path("out.png")}, "Wrong ROM!"},
        {{"measure", Path("wrong.rom"), map, "--text", "A"}, "Wrong ROM!"},
        {{"glyphs", Path("wrong.rom"), "--set", "main", "--chars", "AB", "-o", Path("x.fnt")}, "Wrong ROM!"},
        {{"glyphs", rom, "--set", "main", "--chars", "ABA", "-o", Path("x.fnt")}, "'A' is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Std(c.Args.join(' ')));
        const TRun run = Quillfont(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        // rfind with position 0 can match at the start alone, which makes this a test for the
        // prefix.
        EXPECT_EQ(run.Err.rfind("quillfont: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(Entries(), before);
    }
}

// The shell's bytes reach --text as they are: invalid UTF-8 is refused,
// whether the value stands alone or after "--text=".
TEST_F(TextCommandTest, TextArgumentsThatAreNotUtf8AreRefused)
{
    MakeMainMap();
    const std::string rom = Std(Path("game.rom"));
    const std::string map = Std(Path("main.fnt"));
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Out, Err;
    } cases[] = {
        {{"measure", rom, map, "--text", "A\xFF"}, 2, "", "quillfont: --text is not valid UTF-8\n"},
        {{"measure", rom, map, "--text=\xC3"}, 2, "", "quillfont: --text is not valid UTF-8\n"},
        {{"glyphs", rom, "--set", "main", "--chars", "A\xFF", "-o", Std(Path("x.fnt"))}, 2, "",
         "quillfont: --chars is not valid UTF-8\n"},
        {{"measure", rom, map, "--text", "A\xC3\xA9"}, 4, "1: 7 px\n", "text:1:2: '\xC3\xA9' is not in the map\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        std::vector<std::string> args = {"quillfont"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        std::ostringstream out, err;
        EXPECT_EQ(RunQuillfont(int(argv.size()), argv.data(), out, err), c.Status);
        EXPECT_EQ(out.str(), c.Out);
        EXPECT_EQ(err.str(), c.Err);
    }
    EXPECT_FALSE(QFile::exists(Path("x.fnt")));
}

} // namespace

namespace {

// quillfont in this process, as a script's shell starts it.
TRun RunHere(const QStringList& args)
{
    std::ostringstream out, err;
    TRun run;
    run.Status = RunQuillfont(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// Every map of the table read as measure reads it: the accepted measure 'A'
// (2 columns of ink), the refused are status 2 with the file, the line and
// the reason, and no message is cut short or carries a raw control byte.
TEST_F(TextCommandTest, MapFilesFromOtherToolsAreReadOrRefusedForWhatTheyAre)
{
    for (const mapcases::TMapFileCase& c : mapcases::MapFileCases()) {
        SCOPED_TRACE(c.Name);
        WriteText("case.fnt", c.Bytes);
        const std::string file = Std(Path("case.fnt"));
        const TRun run = RunHere({"measure", Path("game.rom"), Path("case.fnt"), "--text", "A"});
        if (c.Accepted) {
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(run.Out, "1: 2 px\n");
            EXPECT_EQ(run.Err, "");
            continue;
        }
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        const std::string where = c.Line > 0 ? file + ":" + std::to_string(c.Line) : file;
        EXPECT_EQ(run.Err, "quillfont: " + where + ": " + c.Message + "\n");
    }
}

// A map and a text given as the shell's "<(...)": pipes, read to their end.
TEST_F(TextCommandTest, AMapAndATextThroughPipesAreReadWhole)
{
    MakeMainMap();
    // More than one pipe buffer of text, so that a read that stops early shows.
    std::string script;
    for (int i = 0; i < 20000; ++i)
        script += i % 2 ? "AB\n" : "BA\n";
    WriteText("script.txt", script);
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" -q measure \"$1\" <(cat \"$2\") --text-file <(cat \"$3\") "
                                                      "--max 5; echo \"status $?\""),
                 QStringLiteral(QUILLFONT_EXE), Path("game.rom"), Path("main.fnt"), Path("script.txt")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const std::string out = shell.readAllStandardOutput().toStdString();
    const std::string err = shell.readAllStandardError().toStdString();
    // "BA" is 6 wide (B at 0-2, A from 4), "AB" 6: every line over 5, the
    // last one line 20000.
    EXPECT_EQ(out, "status 4\n") << err.substr(0, 400);
    EXPECT_NE(err.find(":20000: 6 px, over 5\n"), std::string::npos) << err.substr(err.size() - 200);
    EXPECT_EQ(err.find(":20001:"), std::string::npos);
}

TEST_F(TextCommandTest, RenderRefusesAPictureTooLargeBeforeMakingIt)
{
    // A advances 1024: 9 As at scale 8 end at (8 x 1024 + 2) x 8 columns.
    WriteText("wide.fnt", mapcases::GoodMap("common lineHeight=1024\n", mapcases::CharA({{"xadvance", "1024"}})));
    WriteText("lines.txt", "AAAAAAA\nA\nA\nA\nA\nA\nA\nA\nA\n");
    const struct {
        const char* Name;
        QStringList Args;
        std::string Err;
    } cases[] = {
        {"too wide", {"--text", "AAAAAAAAA", "--scale", "8"},
         "quillfont: text:1: the picture would be 65552 x 56 pixels, more than 65535 pixels wide\n"},
        // Line 1 is 6146 x 7 (x 8); line 2 brings the height to 1031 rows.
        {"too many pixels", {"--text-file", Path("lines.txt"), "--scale", "8"},
         "quillfont: " + Std(Path("lines.txt")) + ":2: the picture would be 49168 x 65592 pixels, more than 67108864 "
                                                   "pixels (64 megapixels)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunHere(QStringList{"render", Path("game.rom"), Path("wide.fnt")} + c.Args
                                 + QStringList{"-o", Path("out.png")});
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_FALSE(QFile::exists(Path("out.png")));
    }
    // One column less fits, and is drawn whole: the last A's ink ends the
    // picture.
    const TRun fits = RunHere({"render", Path("game.rom"), Path("wide.fnt"), "--text", "AAAAAAAAA", "-o",
                               Path("out.png")});
    ASSERT_EQ(fits.Status, 0) << fits.Err;
    const QImage picture = QImage(Path("out.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture.width(), 8 * 1024 + 2);
    EXPECT_EQ(picture.pixel(8 * 1024 + 1, 1), qRgb(0, 0, 0));   // A's second column, row 1
}

// Text typed decomposed ("E" and U+0301) is measured and drawn as typed
// composed; a column in a message counts the characters as given.
TEST_F(TextCommandTest, ADecomposedLetterIsMeasuredAndRenderedAsItsComposedForm)
{
    // É is drawn by B's columns (10-12), advance 4.
    WriteText("e.fnt", mapcases::GoodMap(mapcases::Common, mapcases::CharA())
                           + "char id=201 x=10 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n");
    const std::string composed = "A\xC3\x89";        // A É
    const std::string decomposed = "AE\xCC\x81";     // A E U+0301
    for (const std::string& text : {composed, decomposed}) {
        SCOPED_TRACE(text == composed ? "composed" : "decomposed");
        WriteText("t.txt", text + "\n");
        const TRun measure = RunHere({"measure", Path("game.rom"), Path("e.fnt"), "--text-file", Path("t.txt")});
        EXPECT_EQ(measure.Status, 0) << measure.Err;
        EXPECT_EQ(measure.Out, "1: 6 px\n");
        const TRun render = RunHere({"render", Path("game.rom"), Path("e.fnt"), "--text", QString::fromStdString(text),
                                     "-o", Path("e.png")});
        EXPECT_EQ(render.Status, 0) << render.Err;
        ExpectPicture(QImage(Path("e.png")).convertToFormat(QImage::Format_ARGB32),
                      {"#..+++", "##.+.+", ".#.+++", "#.....", "##.+.+", ".#.+++", "#....+"}, MainBack);
    }
    // Missing: e and U+0323 compose to U+1EB9 (column 3 of the text as
    // given); U+0301, which composes with nothing, stays at column 5; 'Z' is
    // at column 6.
    const TRun missing = RunHere({"measure", Path("game.rom"), Path("e.fnt"), "--text",
                                  QString::fromUtf8("AAe\xCC\xA3\xCC\x81Z")});
    EXPECT_EQ(missing.Status, 4);
    EXPECT_EQ(missing.Err, "text:1:3: '\xE1\xBA\xB9' is not in the map\ntext:1:5: '\xCC\x81' is not in the map\n"
                           "text:1:6: 'Z' is not in the map\n");
}

} // namespace
