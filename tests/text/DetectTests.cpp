// Detecting a glyph map in a font bitmap, by gaps and by cells.
#include "FontFixture.h"

#include "fontdata/Errors.h"
#include "text/Detect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TExpectGlyph {
    char32_t Id;
    int X, Width, XAdvance;
};

void ExpectGlyphs(const TGlyphMap& map, const std::vector<TExpectGlyph>& expected)
{
    ASSERT_EQ(map.GlyphCount(), int(expected.size()));
    for (const TExpectGlyph& e : expected) {
        const TGlyph* g = map.Find(e.Id);
        ASSERT_NE(g, nullptr) << "id " << std::uint32_t(e.Id);
        EXPECT_EQ(g->X, e.X) << "id " << std::uint32_t(e.Id);
        EXPECT_EQ(g->Width, e.Width) << "id " << std::uint32_t(e.Id);
        EXPECT_EQ(g->XAdvance, e.XAdvance) << "id " << std::uint32_t(e.Id);
        EXPECT_EQ(g->XOffset, 0) << "id " << std::uint32_t(e.Id);
    }
}

// Main with five runs of non-empty editable columns:
//   7-8    starts at the first editable column
//   12-15  two glyphs of different colours touching: one run
//   20     a glyph 20-22 whose inner column 21 is empty: two runs
//   22
//   386-388 ends at the last editable column
// and painted columns the detection must not see: 3 and 389 (outside the
// editable columns), and column 30 whose one differing pixel has the
// background's red, green and blue with another alpha.
TBitmap32 MainFixture()
{
    TBitmap32 font = BlankFont(FontSet::Main);
    Paint(font, 7, {"#.", ".#", "", "", "", "", "##"});
    Paint(font, 12, {"##oo", "", "", "", "", "", ""});
    Paint(font, 20, {"#.#", "", "", "", "", "", ""});
    Paint(font, 386, {"", "", "", "#..", "", "", "..#"});
    Paint(font, 387, {"", "", "", "", "", "#", ""});
    PaintColumns(font, 3, 3);
    PaintColumns(font, 389, 389);
    font.SetPixel(30, 4, FontSetLayout(FontSet::Main).BackColor & 0x00FFFFFF);
    return font;
}

TEST(DetectByGaps, EachRunOfNonEmptyEditableColumnsIsOneGlyph)
{
    const TDetectResult r = DetectGlyphMap(MainFixture(), FontSet::Main, U"ABCDE");
    EXPECT_EQ(r.Found, 5);
    EXPECT_EQ(r.Given, 5);
    EXPECT_FALSE(r.Mismatch);
    ExpectGlyphs(r.Map, {{U'A', 7, 2, 3},
                         {U'B', 12, 4, 5},
                         {U'C', 20, 1, 2},
                         {U'D', 22, 1, 2},
                         {U'E', 386, 3, 4},
                         {U' ', 7, 0, 3}});
    EXPECT_EQ(r.Map.Set(), FontSet::Main);
    EXPECT_EQ(r.Map.LineHeight(), 8);
}

TEST(DetectByGaps, GapAndSpaceAdvanceOptions)
{
    TDetectOptions options;
    options.Gap = 0;
    options.SpaceAdvance = 6;
    const TDetectResult r = DetectGlyphMap(MainFixture(), FontSet::Main, U"ABCDE", options);
    ExpectGlyphs(r.Map, {{U'A', 7, 2, 2},
                         {U'B', 12, 4, 4},
                         {U'C', 20, 1, 1},
                         {U'D', 22, 1, 1},
                         {U'E', 386, 3, 3},
                         {U' ', 7, 0, 6}});
}

TEST(DetectByGaps, CountMismatchKeepsTheFirstGlyphsBothWays)
{
    const TDetectResult fewer = DetectGlyphMap(MainFixture(), FontSet::Main, U"ABCD");
    EXPECT_TRUE(fewer.Mismatch);
    EXPECT_EQ(MismatchText(fewer), "glyphs: 5 found, 4 characters given");
    ExpectGlyphs(fewer.Map, {{U'A', 7, 2, 3}, {U'B', 12, 4, 5}, {U'C', 20, 1, 2}, {U'D', 22, 1, 2}, {U' ', 7, 0, 3}});

    const TDetectResult more = DetectGlyphMap(MainFixture(), FontSet::Main, U"ABCDEFG");
    EXPECT_TRUE(more.Mismatch);
    EXPECT_EQ(MismatchText(more), "glyphs: 5 found, 7 characters given");
    EXPECT_EQ(more.Map.GlyphCount(), 6);
    EXPECT_FALSE(more.Map.Contains(U'F'));
    EXPECT_FALSE(more.Map.Contains(U'G'));
}

TEST(DetectByGaps, AGivenSpaceTakesItsRunAndNoSpaceIsAdded)
{
    const TDetectResult r = DetectGlyphMap(MainFixture(), FontSet::Main, U"A BCD");
    EXPECT_FALSE(r.Mismatch);
    ExpectGlyphs(r.Map, {{U'A', 7, 2, 3}, {U' ', 12, 4, 5}, {U'B', 20, 1, 2}, {U'C', 22, 1, 2}, {U'D', 386, 3, 4}});
}

TEST(DetectByGaps, YellowUsesItsOwnBackgroundAndEditableColumns)
{
    // Main's background colour is ink in Yellow. The run painted over columns
    // 365-366 ends at Yellow's last editable column 365.
    TBitmap32 font = BlankFont(FontSet::Yellow);
    Paint(font, 9, {"", "", "", "F", "", "", ""});
    Paint(font, 363, {"", "#.##", "", "", "", "", ""});
    const TDetectResult r = DetectGlyphMap(font, FontSet::Yellow, U"xyz");
    EXPECT_EQ(r.Found, 3);
    EXPECT_FALSE(r.Mismatch);
    ExpectGlyphs(r.Map, {{U'x', 9, 1, 2}, {U'y', 363, 1, 2}, {U'z', 365, 1, 2}, {U' ', 7, 0, 3}});
}

TEST(DetectByCells, WholeCellsFromTheFirstEditableColumn)
{
    TDetectOptions options;
    options.Mode = TDetectMode::Cells;
    options.CellWidth = 5;
    // The pixels play no part by cells.
    const TDetectResult r = DetectGlyphMap(BlankFont(FontSet::Main), FontSet::Main, U"ABC", options);
    EXPECT_EQ(r.Found, 76);   // 382 editable columns hold 76 whole cells of 5
    EXPECT_EQ(r.Given, 3);
    EXPECT_FALSE(r.Mismatch);  // fewer characters than cells is fine
    ExpectGlyphs(r.Map, {{U'A', 7, 5, 5}, {U'B', 12, 5, 5}, {U'C', 17, 5, 5}, {U' ', 7, 0, 3}});
}

// `count` distinct characters from U+0100 on.
std::u32string Characters(int count)
{
    std::u32string s;
    for (int i = 0; i < count; ++i)
        s += char32_t(0x100 + i);
    return s;
}

TEST(DetectByCells, OnlyWholeCellsCountAndMoreCharactersIsAMismatch)
{
    TDetectOptions options;
    options.Mode = TDetectMode::Cells;
    options.CellWidth = 5;
    const TDetectResult fit = DetectGlyphMap(BlankFont(FontSet::Main), FontSet::Main, Characters(76), options);
    EXPECT_FALSE(fit.Mismatch);
    ASSERT_NE(fit.Map.Find(0x100 + 75), nullptr);
    EXPECT_EQ(fit.Map.Find(0x100 + 75)->X, 382);   // columns 382-386; 387-388 are no whole cell

    const TDetectResult over = DetectGlyphMap(BlankFont(FontSet::Main), FontSet::Main, Characters(77), options);
    EXPECT_TRUE(over.Mismatch);
    EXPECT_EQ(MismatchText(over), "glyphs: 76 found, 77 characters given");
    EXPECT_EQ(over.Map.GlyphCount(), 76 + 1);
    EXPECT_FALSE(over.Map.Contains(0x100 + 76));
}

TEST(DetectByCells, TheLastCellMayEndAtTheLastEditableColumn)
{
    TDetectOptions options;
    options.Mode = TDetectMode::Cells;
    options.CellWidth = 2;
    const TDetectResult main = DetectGlyphMap(BlankFont(FontSet::Main), FontSet::Main, Characters(191), options);
    EXPECT_EQ(main.Found, 191);
    EXPECT_FALSE(main.Mismatch);
    EXPECT_EQ(main.Map.Find(0x100 + 190)->X, 387);   // 387-388

    options.CellWidth = 359;   // Yellow's whole editable width: one cell
    const TDetectResult yellow = DetectGlyphMap(BlankFont(FontSet::Yellow), FontSet::Yellow, U"ab", options);
    EXPECT_EQ(yellow.Found, 1);
    EXPECT_TRUE(yellow.Mismatch);
    ExpectGlyphs(yellow.Map, {{U'a', 7, 359, 359}, {U' ', 7, 0, 3}});
}

TEST(Detect, RefusesARepeatedCharacterAndBadOptions)
{
    try {
        DetectGlyphMap(MainFixture(), FontSet::Main, U"AÄBÄ");
        FAIL() << "a repeated character was taken";
    } catch (const EInputError& e) {
        EXPECT_NE(std::string(e.what()).find("'Ä'"), std::string::npos) << e.what();
    }
    TDetectOptions cells;
    cells.Mode = TDetectMode::Cells;
    cells.CellWidth = 0;
    EXPECT_THROW(DetectGlyphMap(MainFixture(), FontSet::Main, U"A", cells), EInputError);
    TDetectOptions gap;
    gap.Gap = -1;
    EXPECT_THROW(DetectGlyphMap(MainFixture(), FontSet::Main, U"A", gap), EInputError);
    EXPECT_THROW(DetectGlyphMap(MainFixture(), FontSet::Main, std::u32string(1, char32_t(0xD800))), EInputError);
}

} // namespace
