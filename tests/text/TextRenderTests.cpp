// Splitting text into lines, measuring and rendering it, against pixel rows
// worked out by hand.
#include "FontFixture.h"

#include "fontdata/Errors.h"
#include "text/TextRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Main with three glyphs:
//   A  columns 10-11, advance 3
//   B  columns 20-22, advance 2: the next character overlaps its last column
//   C  column 30, drawn one column right of the pen (xoffset 1), advance 2
//   D  columns 10-11 (A's pixels), drawn two right of the pen, advance 1:
//      its ink ends 3 columns past its advance
// and a space; kerning A A = -1.
const TRows GlyphA = {"#.", ".#", "##", "#.", ".#", "##", "#."};
const TRows GlyphB = {"ooo", "o..", "o.o", "..o", "ooo", "o..", "..o"};

TBitmap32 Font()
{
    TBitmap32 font = BlankFont(FontSet::Main);
    Paint(font, 10, GlyphA);
    Paint(font, 20, GlyphB);
    Paint(font, 30, {"#", "#", "#", "#", "#", "#", "#"});
    return font;
}

TGlyphMap Map()
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 10, 2, 3, 0});
    map.SetGlyph({U'B', 20, 3, 2, 0});
    map.SetGlyph({U'C', 30, 1, 2, 1});
    map.SetGlyph({U'D', 10, 2, 1, 2});
    map.SetGlyph({U' ', 7, 0, 3, 0});
    map.SetKerning(U'A', U'A', -1);
    return map;
}

struct TLineCase {
    const char* Why;
    std::u32string Text;
    int Width;        // measured: the right edge of the ink
    TRows Rows;       // rendered, upright, scale 1
};

void PrintTo(const TLineCase& row, std::ostream* os) { *os << row.Why; }

class RenderLineCase : public testing::TestWithParam<TLineCase> {};

TEST_P(RenderLineCase, MeasuresAndDrawsTheHandWorkedRows)
{
    const TLineCase& row = GetParam();
    EXPECT_EQ(MeasureLine(Map(), row.Text).Width, row.Width);
    EXPECT_EQ(RowsOf(RenderLine(Map(), Font(), row.Text), FontSet::Main), row.Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderLineCase,
    testing::Values(
        // A at 0-1, pen 3; B at 3-5, pen 5: B's pixels reach one past the pen,
        // and the width is where they end.
        TLineCase{"ink past the pen",
                  U"AB",
                  6,
                  {"#..ooo", ".#.o..", "##.o.o", "#....o", ".#.ooo", "##.o..", "#....o"}},
        // A at 0-1, pen 3: the gap after the last glyph is not the line's.
        TLineCase{"a gap after the last glyph", U"A", 2, GlyphA},
        TLineCase{"trailing spaces", U"A  ", 2, GlyphA},
        // B at 0-2, pen 2; A at 2-3 over B's last column: A's ink replaces B's,
        // A's background leaves B's pixel (row 4).
        TLineCase{"advance smaller than the width",
                  U"BA",
                  4,
                  {"oo#.", "o..#", "o.##", "..#.", "ooo#", "o.##", "..#."}},
        // A at 0-1, pen 3, kerning -1: A at 2-3, pen 5.
        TLineCase{"kerning", U"AA", 4, {"#.#.", ".#.#", "####", "#.#.", ".#.#", "####", "#.#."}},
        // A 0-1, pen 3; 'x' missing: 3-6 placeholder, pen 8; A at 8-9, pen 11.
        TLineCase{"a missing character",
                  U"AxA",
                  10,
                  {"#..MMMM.#.", ".#.MMMM..#", "##.MMMM.##", "#..MMMM.#.", ".#.MMMM..#", "##.MMMM.##",
                   "#..MMMM.#."}},
        TLineCase{"a placeholder last", U"A x", 10,
                  {"#.....MMMM", ".#....MMMM", "##....MMMM", "#.....MMMM", ".#....MMMM", "##....MMMM",
                   "#.....MMMM"}},
        // C drawn at pen + 1.
        TLineCase{"xoffset", U"CC", 4, {".#.#", ".#.#", ".#.#", ".#.#", ".#.#", ".#.#", ".#.#"}},
        // D at pen 0 is drawn at 2-3, its pen ends at 1; the second D is
        // drawn at 3-4, over the first's last column: 5 wide, nothing cut.
        TLineCase{"xoffset past the advance", U"DD", 5,
                  {"..##.", "...##", "..###", "..##.", "...##", "..###", "..##."}},
        TLineCase{"spaces only", U"  ", 0, {".", ".", ".", ".", ".", ".", "."}},
        TLineCase{"an empty line is one column", U"", 0, {".", ".", ".", ".", ".", ".", "."}}));

TEST(MeasureLine, ReportsMissingCharactersWithTheirColumns)
{
    // Pens 0, 3, 8, 10, 15: the last placeholder's ink ends at 15 + 4.
    const TLineMeasure m = MeasureLine(Map(), U"AéB€€");
    EXPECT_EQ(m.Width, 3 + 5 + 2 + 5 + 4);
    EXPECT_EQ(m.Missing, (std::vector<TMissingChar>{{2, U'é'}, {4, U'€'}, {5, U'€'}}));
    // B's ink ends at 8 + 3; italic adds 2.
    EXPECT_EQ(MeasureLine(Map(), U"AéB", true).Width, 11 + 2);
    EXPECT_TRUE(MeasureLine(Map(), U"AB").Missing.empty());
}

TEST(RenderLine, APenPulledLeftOfZeroDropsPixelsAndTheInkLeftMeasures)
{
    // Kerning A B = -10: B is drawn at -7 .. -5 (dropped), the pen ends at -5;
    // C after it is drawn at -4 (dropped), the pen ends at -3. A's ink ends
    // at 2.
    TGlyphMap map = Map();
    map.SetKerning(U'A', U'B', -10);
    EXPECT_EQ(MeasureLine(map, U"ABC").Width, 2);
    EXPECT_EQ(MeasureLine(map, U"ABC", true).Width, 4);
    EXPECT_EQ(RowsOf(RenderLine(map, Font(), U"ABC"), FontSet::Main), GlyphA);
    // With kerning B x = +3 the placeholder of 'x' covers columns -2 .. 1:
    // 0 and 1 over A.
    map.SetKerning(U'B', U'x', 3);
    EXPECT_EQ(RowsOf(RenderLine(map, Font(), U"ABx"), FontSet::Main),
              (TRows{"MM", "MM", "MM", "MM", "MM", "MM", "MM"}));
    EXPECT_EQ(MeasureLine(map, U"ABx").Width, 2);
    // Nothing right of column 0: a line that draws nothing, italic or not.
    map.SetKerning(U' ', U'B', -10);
    EXPECT_EQ(MeasureLine(map, U" B").Width, 0);
    EXPECT_EQ(MeasureLine(map, U" B", true).Width, 0);
}

TEST(RenderLine, ItalicShearsRowsByTheGamesTable)
{
    // A's ink is 2 wide; italic is 4: rows 0-1 right by 2, 2-3 by 1.
    EXPECT_EQ(RowsOf(RenderLine(Map(), Font(), U"A", {.Italic = true}), FontSet::Main),
              (TRows{"..#.", "...#", ".##.", ".#..", ".#..", "##..", "#..."}));
    EXPECT_EQ(MeasureLine(Map(), U"A", true).Width, 4);
    EXPECT_EQ(MeasureLine(Map(), U"A  ", true).Width, 4);
    // A line that draws nothing gains nothing.
    EXPECT_EQ(MeasureLine(Map(), U"  ", true).Width, 0);
    EXPECT_EQ(RowsOf(RenderLine(Map(), Font(), U"", {.Italic = true}), FontSet::Main),
              (TRows{".", ".", ".", ".", ".", ".", "."}));
}

TEST(RenderLine, YellowDrawsMainsBackgroundColourAndFillsWithItsOwn)
{
    TBitmap32 font = BlankFont(FontSet::Yellow);
    Paint(font, 50, {"F#", "", "", "", "", "", "#F"});
    TGlyphMap map(FontSet::Yellow);
    map.SetGlyph({U'y', 50, 2, 3, 0});
    const TBitmap32 picture = RenderLine(map, font, U"y");
    EXPECT_EQ(RowsOf(picture, FontSet::Yellow), (TRows{"F#", "..", "..", "..", "..", "..", "#F"}));
    EXPECT_EQ(picture.Pixel(1, 3), GetColor(12));
}

TEST(RenderLines, StacksLinesAtTheLineHeight)
{
    // "AB" is 6 wide, "A" 3: the picture is 6 wide, 8 + 7 rows, row 7 and
    // the rest of the second line background.
    const std::vector<std::u32string> lines{U"AB", U"A"};
    EXPECT_EQ(RowsOf(RenderLines(Map(), Font(), lines), FontSet::Main),
              (TRows{"#..ooo", ".#.o..", "##.o.o", "#....o", ".#.ooo", "##.o..", "#....o", "......", "#.....",
                     ".#....", "##....", "#.....", ".#....", "##....", "#....."}));

    TGlyphMap tall = Map();
    tall.SetLineHeight(10);
    const TBitmap32 picture = RenderLines(tall, Font(), {U"A", U"", U"B"});
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 27);
    EXPECT_EQ(RowsOf(picture, FontSet::Main)[20], "ooo");
    EXPECT_EQ(RowsOf(picture, FontSet::Main)[19], "...");

    // Italic: each line sheared on its own rows.
    EXPECT_EQ(RowsOf(RenderLines(Map(), Font(), {U"C", U"C"}, {.Italic = true}), FontSet::Main),
              (TRows{"...#", "...#", "..#.", "..#.", ".#..", ".#..", ".#..", "....", "...#", "...#", "..#.",
                     "..#.", ".#..", ".#..", ".#.."}));
}

TEST(RenderLines, EmptyTextAndEmptyLines)
{
    const TBitmap32 none = RenderLines(Map(), Font(), {});
    EXPECT_EQ(RowsOf(none, FontSet::Main), (TRows{".", ".", ".", ".", ".", ".", "."}));
    const TBitmap32 two = RenderLines(Map(), Font(), {U"", U""});
    EXPECT_EQ(two.Width(), 1);
    EXPECT_EQ(two.Height(), 15);
}

TEST(RenderLines, ScaleMakesEachPixelASquare)
{
    const TBitmap32 picture = RenderLine(Map(), Font(), U"C", {.Scale = 3});
    TRows expected;
    for (int y = 0; y < 21; ++y)
        expected.push_back("...###");
    EXPECT_EQ(RowsOf(picture, FontSet::Main), expected);

    const TRows a2 = RowsOf(RenderLine(Map(), Font(), U"A", {.Scale = 2}), FontSet::Main);
    EXPECT_EQ(a2, (TRows{"##..", "##..", "..##", "..##", "####", "####", "##..", "##..", "..##", "..##", "####",
                         "####", "##..", "##.."}));

    const TBitmap32 big = RenderLines(Map(), Font(), {U"AB", U"A"}, {.Italic = true, .Scale = 8});
    EXPECT_EQ(big.Width(), 8 * 8);
    EXPECT_EQ(big.Height(), 15 * 8);
    EXPECT_THROW(RenderLine(Map(), Font(), U"A", {.Scale = 0}), EInputError);
    EXPECT_THROW(RenderLine(Map(), Font(), U"A", {.Scale = 9}), EInputError);
}

struct TSplitCase {
    const char* Why;
    std::string Text;
    std::vector<std::u32string> Lines;
};

void PrintTo(const TSplitCase& row, std::ostream* os) { *os << row.Why; }

class SplitLinesCase : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitLinesCase, Splits)
{
    EXPECT_EQ(SplitLines(GetParam().Text, "t.txt"), GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitLinesCase,
    testing::Values(TSplitCase{"empty text is one empty line", "", {U""}},
                    TSplitCase{"no newline", "ab", {U"ab"}},
                    TSplitCase{"a final newline starts no line", "ab\n", {U"ab"}},
                    TSplitCase{"a newline alone", "\n", {U""}},
                    TSplitCase{"an empty last line", "a\n\n", {U"a", U""}},
                    TSplitCase{"CR LF", "a\r\nb\r\n\r\nc", {U"a", U"b", U"", U"c"}},
                    TSplitCase{"a CR not before LF stays", "a\rb\r", {U"a\rb\r"}},
                    TSplitCase{"multi-byte characters", "\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80", {U"é", U"€😀"}},
                    TSplitCase{"a byte order mark at the start", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF",
                               {U"a", U"\uFEFF"}}));

TEST(SplitLines, InvalidUtf8NamesTheFileAndLine)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"\xC3", 1},                          // cut short
        {"ok\r\nok\n\x80\n", 3},              // a continuation byte alone
        {"a\n\xC0\x80", 2},                   // overlong NUL
        {"a\n\n\n\xED\xA0\x80\n", 4},         // a surrogate
        {"\xF4\x90\x80\x80", 1},              // past U+10FFFF
        {"ok\nok\nok \xE2\x82\n", 3},         // cut short before the line end
    };
    for (const auto& [text, line] : cases) {
        try {
            SplitLines(text, "dir/t.txt");
            ADD_FAILURE() << "taken: line " << line;
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()), "dir/t.txt:" + std::to_string(line) + ": invalid UTF-8");
        }
    }
}

} // namespace

namespace {

// The map's bounds at their extremes over a long line: the pen passes
// 2^31 and falls below -2^31, and every width is exact (the sanitizer build
// runs this too, and reports any overflow).
TEST(TextRenderExtremes, TheBoundsOverALongLineMeasureExactlyAndAreRefusedAsAPicture)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 10, 2, MaxXAdvance, MaxXOffset});
    map.SetGlyph({U'B', 20, 3, 0, MinXOffset});
    map.SetKerning(U'B', U'B', MinKerningAmount);
    map.SetLineHeight(MaxLineHeight);

    const std::size_t n = (std::size_t(1) << 21) + 1;
    // The last A at pen (n - 1) x 1024, drawn 1024 on, 2 wide.
    const std::u32string as(n, U'A');
    const std::int64_t right = std::int64_t(n - 1) * 1024 + 1024 + 2;
    EXPECT_EQ(MeasureLine(map, as).Width, right);
    EXPECT_GT(right, std::int64_t(INT32_MAX));
    EXPECT_EQ(MeasureLine(map, as, true).Width, right + 2);
    const auto tooLarge = PictureTooLarge(map, {U"A", as}, {.Scale = MaxScale});
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->Line, 1u);
    EXPECT_EQ(tooLarge->Width, right * MaxScale);
    EXPECT_EQ(tooLarge->Height, (1024 + 7) * MaxScale);
    EXPECT_THROW(RenderLines(map, Font(), {as}), EInputError);

    // Each B pulls the pen back 1024: it ends near -2^31; all ink is left
    // of column 0.
    const std::u32string bs(n, U'B');
    EXPECT_EQ(MeasureLine(map, bs).Width, 0);
    EXPECT_EQ(MeasureLine(map, bs + U"A").Width, 0);   // A drawn at -(n - 1) x 1024 + 1024
    EXPECT_EQ(RowsOf(RenderLine(map, Font(), bs), FontSet::Main), (TRows(7, ".")));

    // What a map refuses in memory too.
    EXPECT_THROW(map.SetGlyph({U'C', 10, 2, MaxXAdvance + 1, 0}), EInputError);
    EXPECT_THROW(map.SetGlyph({U'C', 10, 2, 0, MinXOffset - 1}), EInputError);
    EXPECT_THROW(map.SetKerning(U'A', U'B', MaxKerningAmount + 1), EInputError);
}

// The Text Preview's calls: a decomposed É finds the glyph of É, and a
// missing character keeps the column of the text as given.
TEST(TextRenderComposed, ADecomposedLetterDrawsAsItsComposedForm)
{
    TGlyphMap map = Map();
    map.SetGlyph({U'É', 20, 3, 2, 0});   // B's pixels
    const std::u32string composed = U"AÉ";
    const std::u32string decomposed = U"AE\u0301";
    EXPECT_EQ(ComposedLine(decomposed), composed);
    EXPECT_EQ(MeasureLine(map, decomposed).Width, MeasureLine(map, composed).Width);
    EXPECT_TRUE(MeasureLine(map, decomposed).Missing.empty());
    EXPECT_EQ(RenderLine(map, Font(), decomposed), RenderLine(map, Font(), composed));
    EXPECT_EQ(MeasureLine(map, U"E\u0301xA\u030Ax").Missing,
              (std::vector<TMissingChar>{{3, U'x'}, {4, U'Å'}, {6, U'x'}}));
}

} // namespace

namespace {

// A glyph drawn left of its pen (a negative xoffset) ends its ink where it
// is drawn: after A (advance 3), € is drawn at columns 2 to 4 of the line,
// the second € at 6 to 8.
TEST(MeasureLine, AGlyphDrawnLeftOfItsPenEndsWhereItsInkEnds)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 10, 2, 3, 0});
    map.SetGlyph({U'€', 20, 3, 4, -1});
    EXPECT_EQ(MeasureLine(map, U"A€€").Width, 3 + 4 - 1 + 3);
    EXPECT_EQ(MeasureLine(map, U"A€€", true).Width, 3 + 4 - 1 + 3 + 2);
}

} // namespace
