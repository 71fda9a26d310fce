/*
 * Checks which font columns a line of text draws from and how missing characters are gathered over
 * several lines. The tests share one small map whose glyphs touch, stand apart or draw nothing.
 * TLineColumns turns the map and a line into ascending runs with both ends included, and Uses asks
 * whether a range meets one of them. GroupMissing takes the measures in line order, since a
 * measure's place gives the line number.
 */
#include "text/LineColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TGlyphMap SmallMap()
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'A', 7, 3, 4, 0});     // columns 7..9
    map.SetGlyph({U'B', 10, 2, 3, 0});    // 10..11, touching A's
    map.SetGlyph({U'C', 20, 4, 5, 0});    // 20..23
    map.SetGlyph({U' ', 0, 0, 3, 0});     // draws nothing
    map.SetGlyph({U'\u00E9', 30, 3, 4, 0});  // é, 30..32
    return map;
}

using TRuns = std::vector<std::pair<int, int>>;

TEST(LineColumns, AreTheUnionOfTheGlyphsColumnsWithoutPlaceholdersOrEmptyGlyphs)
{
    const TGlyphMap map = SmallMap();
    const struct {
        std::u32string Line;
        TRuns Runs;
    } cases[] = {
        {U"", {}},
        {U"  ", {}},
        {U"xyz", {}},                     // placeholders only
        {U"A", {{7, 9}}},
        {U"CA", {{7, 9}, {20, 23}}},
        {U"BA", {{7, 11}}},               // touching runs join
        {U"AxA C", {{7, 9}, {20, 23}}},
        {U"e\u0301", {{30, 32}}},         // decomposed é: é's columns
    };
    // A failure is labelled with the line's length only.
    for (const auto& c : cases)
        EXPECT_EQ(TLineColumns(map, c.Line).Runs(), c.Runs) << std::string(c.Line.begin(), c.Line.end()).size();
}

TEST(LineColumns, UsesTellsWhetherARangeMeetsARun)
{
    const TLineColumns columns(SmallMap(), U"AC");  // 7..9, 20..23
    const struct {
        int First, Last;
        bool Uses;
    } cases[] = {
        {0, 6, false}, {0, 7, true}, {9, 9, true}, {10, 19, false}, {10, 20, true},
        {23, 40, true}, {24, 40, false}, {0, 100, true}, {8, 7, false},
    };
    // The reversed range 8..7 is empty and meets nothing, though both columns lie in A's run.
    for (const auto& c : cases)
        EXPECT_EQ(columns.Uses(c.First, c.Last), c.Uses) << c.First << ".." << c.Last;
    EXPECT_FALSE(TLineColumns(SmallMap(), U"xy").Uses(0, 1000));
}

TEST(GroupMissing, NamesEachCharacterOnceWithItsCountAndFirstPlaceInOrderOfFirstOccurrence)
{
    const TGlyphMap map = SmallMap();
    std::vector<TLineMeasure> measures;
    for (const std::u32string& line : {std::u32string(U"AxAy"), std::u32string(U""), std::u32string(U"yyx z")})
        measures.push_back(MeasureLine(map, line));
    const std::vector<TMissingGroup> expected{
        {U'x', 2, 1, 2},
        {U'y', 3, 1, 4},
        {U'z', 1, 3, 5},
    };
    EXPECT_EQ(GroupMissing(measures), expected);
    EXPECT_TRUE(GroupMissing({}).empty());
}

} // namespace
