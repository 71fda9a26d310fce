// Glyph maps: the writer and reader as a round trip, the refused maps, what
// the reader tolerates, editing in memory and the default paths.
#include "FontFixture.h"

#include "fontdata/Errors.h"
#include "text/GlyphMap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// A file that can't be opened gives an empty string, so the caller's comparison fails instead of
// this helper. Opening without the Text flag keeps a CR before a LF visible to that comparison.
std::string ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The expected text also fixes the order: chars come out by code point (32, 65, 128512) and
// kernings by their first character, although both were set in another order.
TEST(GlyphMapWrite, WritesTheFormatAndThePagePictureBesideTheMap)
{
    TGlyphMap map(FontSet::Main);
    // The values after the character are x, width, advance and xoffset, as the char line for id=65
    // shows: x=7 width=2 xadvance=3 xoffset=0.
    map.SetGlyph({U'A', 7, 2, 3, 0});
    map.SetGlyph({U'😀', 100, 5, 6, -1});
    // Width 0 is valid: a space only moves the pen, by 3 here, but still gets its own char line.
    map.SetGlyph({U' ', 7, 0, 3, 0});
    // B has no glyph in this map. A kerning may name such a character, and it is still written.
    map.SetKerning(U'A', U'B', -1);
    map.SetKerning(U' ', U'A', 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mapPath = dir.filePath("fonts.fnt");
    WriteGlyphMap(map, BlankFont(FontSet::Main), mapPath);
    // The page line holds the bare file name, not the temporary directory's path.
    EXPECT_EQ(ReadText(mapPath),
              "info face=\"Main\" size=7 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
              "padding=0,0,0,0 spacing=0,0\n"
              "common lineHeight=8 base=7 scaleW=392 scaleH=7 pages=1 packed=0\n"
              "page id=0 file=\"fonts.png\"\n"
              "chars count=3\n"
              "char id=32 x=7 y=0 width=0 height=7 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
              "char id=65 x=7 y=0 width=2 height=7 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
              "char id=128512 x=100 y=0 width=5 height=7 xoffset=-1 yoffset=0 xadvance=6 page=0 chnl=15\n"
              "kernings count=2\n"
              "kerning first=32 second=65 amount=2\n"
              "kerning first=65 second=66 amount=-1\n");
    EXPECT_TRUE(QFile::exists(dir.filePath("fonts.png")));
    // Only the two files, no temporaries left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"fonts.fnt", "fonts.png"}));
}

// The map is compared after a write and a read, the picture pixel by pixel against the bitmap it
// was made from.
TEST(GlyphMapWrite, RoundTripKeepsTheMapAndThePagePictureHasTheFontsExactPixels)
{
    TGlyphMap map(FontSet::Yellow);
    // Differs from the default of 8, so a line height lost on the way would show.
    map.SetLineHeight(10);
    map.SetGlyph({U'a', 7, 3, 4, 0});
    map.SetGlyph({U'é', 10, 1, 0, 2});
    // The last code point on the last columns: 365 + 3 = 368, exactly Yellow's width.
    map.SetGlyph({0x10FFFF, 365, 3, 1, -3});
    map.SetKerning(U'a', U'é', -2);

    // Every one of the 16 codes' colours somewhere in the picture.
    TBitmap32 font = BlankFont(FontSet::Yellow);
    // Each code gets a column of its own, three apart, and a row that wraps at the font's height:
    // code 15 lands at column 52, row 1. Code 12 is the background itself, so painting it changes
    // nothing.
    for (int code = 0; code < 16; ++code)
        font.SetPixel(7 + code * 3, code % FontHeight, GetColor(code));
    // The bottom right pixel, which would be lost if the picture were cut by a column or a row.
    font.SetPixel(367, 6, GetColor(1));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name with two dots: only the last suffix gives way to png, hence y.font.png below.
    const QString mapPath = dir.filePath("y.font.fnt");
    WriteGlyphMap(map, font, mapPath);
    EXPECT_EQ(ReadGlyphMap(mapPath), map);
    EXPECT_NE(ReadText(mapPath).find("kernings count=1\nkerning first=97 second=233 amount=-2\n"),
              std::string::npos);

    // Every colour exact; Yellow's background (code C) with alpha 0, every
    // other colour (Main's background, code F, included) opaque.
    QImage page(dir.filePath("y.font.png"));
    // A picture that failed to load has no pixels to walk, so the test stops here.
    ASSERT_FALSE(page.isNull());
    // This format isn't premultiplied, so the colour under alpha 0 is kept and can be compared
    // too.
    page = page.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(page.width(), 368);
    ASSERT_EQ(page.height(), 7);
    // Counting gives one failure for a wrong picture instead of up to 2576, one for each pixel.
    int differing = 0, transparent = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 368; ++x) {
            const QRgb pixel = page.pixel(x, y);
            // Only the low 24 bits decide, so the alpha of the source bitmap plays no part.
            const bool background = (font.Pixel(x, y) & 0xFFFFFF) == (GetColor(12) & 0xFFFFFF);
            // The || makes this 0 or 1, so a pixel wrong in both colour and alpha counts once.
            differing += (pixel & 0xFFFFFF) != (font.Pixel(x, y) & 0xFFFFFF) || qAlpha(pixel) != (background ? 0 : 255);
            transparent += qAlpha(pixel) == 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(transparent, 368 * 7 - 16);   // 15 codes and column 367
}

TEST(GlyphMapWrite, AMapWithoutKerningsHasNoKerningsLine)
{
    TGlyphMap map(FontSet::Yellow);
    map.SetGlyph({U'a', 7, 3, 4, 0});
    const std::string text = GlyphMapText(map, "p.png");
    // The singular is part of "kernings" as well, so this rules out both the count line and the
    // pair lines.
    EXPECT_EQ(text.find("kerning"), std::string::npos);
    EXPECT_NE(text.find("info face=\"Yellow\""), std::string::npos);
    EXPECT_NE(text.find(" scaleW=368 "), std::string::npos);
    // Matching the end shows that nothing follows the last char line.
    EXPECT_TRUE(text.ends_with("chars count=1\nchar id=97 x=7 y=0 width=3 height=7 xoffset=0 yoffset=0 xadvance=4 "
                               "page=0 chnl=15\n"));
}

// One map that the parser must refuse, with the line its message has to name, counted from 1.
struct TRefusedMap {
    const char* Why;
    std::string Text;
    int Line;
    const char* Fragment;   // part of the message after "FILE:LINE: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRefusedMap. Without it a failing row would be printed as raw bytes.
void PrintTo(const TRefusedMap& row, std::ostream* os) { *os << row.Why; }

class GlyphMapRefused : public testing::TestWithParam<TRefusedMap> {};

TEST_P(GlyphMapRefused, NamesTheFileAndLine)
{
    const TRefusedMap& row = GetParam();
    // Caught by hand because the message is checked, which EXPECT_THROW does not do. An exception
    // of another type passes this handler and GoogleTest reports it as a failure.
    try {
        ParseGlyphMap(row.Text, "maps/bad.fnt");
        FAIL() << "the map was taken";
    } catch (const EInputError& e) {
        const std::string prefix = "maps/bad.fnt:" + std::to_string(row.Line) + ": ";
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with(prefix)) << message;
        EXPECT_NE(message.find(row.Fragment), std::string::npos) << message;
    }
}

const std::string Info = "info face=\"Main\"\n";

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphMapRefused,
    testing::Values(
        TRefusedMap{"a word without =", Info + "char id=65 x=7 width=2 xadvance=3 junk\n", 2, "not a tag"},
        TRefusedMap{"an unclosed quote", "info face=\"Main\n", 1, "not a tag"},
        TRefusedMap{"a key without name", Info + "\nchar =5\n", 3, "not a tag"},
        TRefusedMap{"text after a quoted value", "info face=\"Main\"x\n", 1, "not a tag"},
        TRefusedMap{"char without id", Info + "char x=7 width=2 xadvance=3\n", 2, "char has no id"},
        TRefusedMap{"char without x", Info + "char id=65 width=2 xadvance=3\n", 2, "char has no x"},
        TRefusedMap{"char without width", Info + "char id=65 x=7 xadvance=3\n", 2, "char has no width"},
        TRefusedMap{"char without xadvance", Info + "char id=65 x=7 width=2\n", 2, "char has no xadvance"},
        TRefusedMap{"negative width", Info + "char id=65 x=7 width=-1 xadvance=3\n", 2, "width is negative"},
        TRefusedMap{"negative advance", Info + "char id=65 x=7 width=1 xadvance=-3\n", 2, "xadvance is negative"},
        TRefusedMap{"negative x", Info + "char id=65 x=-1 width=1 xadvance=3\n", 2, "x is negative"},
        TRefusedMap{"past Main's width", Info + "char id=65 x=390 width=3 xadvance=3\n", 2, "392"},
        // Yellow is 368 wide; the set comes from an info line after the char.
        TRefusedMap{"past Yellow's width", "char id=65 x=366 width=3 xadvance=3\ninfo face=\"Yellow\"\n", 1, "368"},
        TRefusedMap{"a repeated id", Info + "char id=65 x=7 width=1 xadvance=2\nchar id=66 x=8 width=1 xadvance=2\n"
                                            "char id=65 x=9 width=1 xadvance=2\n",
                    4, "65"},
        TRefusedMap{"a negative id", Info + "char id=-1 x=7 width=1 xadvance=2\n", 2, "scalar"},
        TRefusedMap{"an id past 0x10FFFF", Info + "char id=1114112 x=7 width=1 xadvance=2\n", 2, "scalar"},
        TRefusedMap{"a high surrogate", Info + "char id=55296 x=7 width=1 xadvance=2\n", 2, "scalar"},
        TRefusedMap{"a low surrogate", Info + "char id=57343 x=7 width=1 xadvance=2\n", 2, "scalar"},
        TRefusedMap{"no info line", "chars count=1\nchar id=65 x=7 width=1 xadvance=2\n", 1, "Main or Yellow"},
        TRefusedMap{"info without face", "\n\ninfo size=7\n", 3, "Main or Yellow"},
        TRefusedMap{"a face of no set", "common lineHeight=8\ninfo face=\"Red\"\n", 2, "\"Red\""},
        TRefusedMap{"a fraction", Info + "char id=65 x=7.5 width=1 xadvance=2\n", 2, "not an integer"},
        TRefusedMap{"a word for a number", Info + "char id=65 x=7 width=two xadvance=2\n", 2, "not an integer"},
        TRefusedMap{"an empty value", Info + "char id=65 x=7 width=1 xadvance=\n", 2, "not an integer"},
        TRefusedMap{"a hexadecimal id", Info + "char id=0x41 x=7 width=1 xadvance=2\n", 2, "not an integer"},
        TRefusedMap{"a huge number", Info + "char id=65 x=7 width=99999999999 xadvance=2\n", 2, "out of range"},
        TRefusedMap{"a word for the line height", Info + "common lineHeight=eight\n", 2, "not an integer"},
        TRefusedMap{"a kerning without amount", Info + "kerning first=65 second=66\n", 2, "kerning has no amount"},
        TRefusedMap{"a kerning of a surrogate", Info + "kerning first=65 second=56000 amount=1\n", 2, "scalar"},
        TRefusedMap{"lines counted with CRLF and blanks", "\r\n  \r\ninfo face=\"Main\"\r\nchar id=65 x=7\r\n", 4,
                    "char has no width"}));

TEST(GlyphMapRead, ToleratesCrlfUnknownTagsAndKeysAndAnyOrder)
{
    // The first char line and a kerning come before the info line that names the set, and the face
    // matches in any mix of case. A quoted value may hold a blank, as in "red green", and a tag
    // may stand without pairs, as metadata does.
    const std::string text = "\r\n"
                              "char xadvance=3 width=2 x=7 id=65 colour=\"red green\" y=0\r\n"
                              "\tkerning amount=-1 second=66 first=65\r\n"
                              "chars count=2\r\n"
                              "   \r\n"
                              "frobnicate this=that\r\n"
                              "metadata\r\n"
                              "common base=7 lineHeight=11 scaleW=368\r\n"
                              "info size=7 face=\"yELLOW\" charset=\"\"\r\n"
                              "char id=66 x=365 width=3 xadvance=4 xoffset=-2\r\n"
                              "kerning first=65 second=66 amount=5\r\n";
    const TGlyphMap map = ParseGlyphMap(text, "ok.fnt");
    EXPECT_EQ(map.Set(), FontSet::Yellow);
    EXPECT_EQ(map.LineHeight(), 11);
    // Asserted because the next lines dereference what Find returns.
    ASSERT_EQ(map.GlyphCount(), 2);
    EXPECT_EQ(*map.Find(U'A'), (TGlyph{U'A', 7, 2, 3, 0}));
    EXPECT_EQ(*map.Find(U'B'), (TGlyph{U'B', 365, 3, 4, -2}));   // ends at Yellow's last column
    EXPECT_EQ(map.Kerning(U'A', U'B'), 5);                         // the last amount given
    // A pair is ordered: A B has an amount, B A has none and gives 0.
    EXPECT_EQ(map.Kerning(U'B', U'A'), 0);
}

TEST(GlyphMapRead, LineHeightDefaultsToEightAndTakesSevenTo1024)
{
    // The face may also stand without quotes.
    EXPECT_EQ(ParseGlyphMap("info face=main\n", "a").LineHeight(), 8);
    EXPECT_EQ(ParseGlyphMap("info face=main\ncommon lineHeight=7\n", "a").LineHeight(), 7);
    EXPECT_EQ(ParseGlyphMap("info face=main\ncommon lineHeight=1024\n", "a").LineHeight(), 1024);
    // In memory a value outside is brought to the nearer bound.
    TGlyphMap map;
    // The setter clamps, whereas the reader refuses a lineHeight outside 7 to 1024.
    map.SetLineHeight(5);
    EXPECT_EQ(map.LineHeight(), 7);
    map.SetLineHeight(1 << 30);
    EXPECT_EQ(map.LineHeight(), 1024);
    // Every value is at its limit and still taken: the last code point, 390 + 2 = 392 columns, and
    // an advance of 0.
    const TGlyphMap main = ParseGlyphMap("info face=\"MAIN\"\nchar id=1114111 x=390 width=2 xadvance=0\n", "a");
    EXPECT_EQ(main.Set(), FontSet::Main);
    EXPECT_TRUE(main.Contains(0x10FFFF));
}

// A missing file is told apart from a malformed one, which raises EInputError.
TEST(GlyphMapRead, AFileThatCannotBeReadIsAFileError)
{
    QTemporaryDir dir;
    EXPECT_THROW(ReadGlyphMap(dir.filePath("missing.fnt")), EFileError);
}

TEST(GlyphMapEdit, AddChangeAndRemoveGlyphsAndKernings)
{
    TGlyphMap map(FontSet::Yellow);
    map.SetGlyph({U'a', 7, 3, 4, 0});
    map.SetGlyph({U'b', 10, 3, 4, 0});
    map.SetGlyph({U'a', 20, 2, 3, 1});   // replaces
    EXPECT_EQ(*map.Find(U'a'), (TGlyph{U'a', 20, 2, 3, 1}));
    EXPECT_EQ(map.GlyphCount(), 2);

    // A glyph past Yellow's 368 columns is refused and changes nothing.
    EXPECT_THROW(map.SetGlyph({U'a', 366, 3, 4, 0}), EInputError);
    EXPECT_THROW(map.SetGlyph({0xD800, 7, 1, 1, 0}), EInputError);
    // The glyph set before the refused call is still whole, so the check has to come before the
    // store.
    EXPECT_EQ(*map.Find(U'a'), (TGlyph{U'a', 20, 2, 3, 1}));
    EXPECT_FALSE(map.Contains(0xD800));

    map.SetKerning(U'a', U'b', -1);
    map.SetKerning(U'b', U'c', 2);
    // A character may be kerned with itself, and c has no glyph here.
    map.SetKerning(U'c', U'c', 3);
    EXPECT_EQ(map.Kerning(U'a', U'b'), -1);
    map.SetKerning(U'c', U'c', 0);   // 0 removes the pair
    // Left are a b and b c.
    EXPECT_EQ(map.Kernings().size(), 2u);
    // b is second in one pair and first in the other, so the removal has to look at both sides.
    EXPECT_TRUE(map.RemoveGlyph(U'b'));   // and its kernings
    // False tells that there was no glyph to remove.
    EXPECT_FALSE(map.RemoveGlyph(U'b'));
    EXPECT_FALSE(map.Contains(U'b'));
    EXPECT_TRUE(map.Kernings().empty());
}

// Only the last suffix of the file name is replaced: game.v2.sfc keeps its v2, and the dot in a
// directory such as a.b is not taken for a suffix.
TEST(GlyphMapPaths, BesideTheRomAndThePagePictureBesideTheMap)
{
    EXPECT_EQ(DefaultGlyphMapPath("dir/game.rom", FontSet::Main), "dir/game.main.fnt");
    EXPECT_EQ(DefaultGlyphMapPath("dir/game.rom", FontSet::Yellow), "dir/game.yellow.fnt");
    EXPECT_EQ(DefaultGlyphMapPath("a.b/game.v2.sfc", FontSet::Main), "a.b/game.v2.main.fnt");
    EXPECT_EQ(DefaultGlyphMapPath("a.b/game", FontSet::Yellow), "a.b/game.yellow.fnt");
    EXPECT_EQ(DefaultGlyphMapPath("game.rom", FontSet::Main), "game.main.fnt");
    EXPECT_EQ(PagePicturePath("dir/MAP.fnt"), "dir/MAP.png");
    EXPECT_EQ(PagePicturePath("dir/game.main.fnt"), "dir/game.main.png");
    EXPECT_EQ(PagePicturePath("dir.x/map"), "dir.x/map.png");
}

} // namespace
