// Letter-level editing rules: ink runs, the usual gap, glyphs at columns,
// mapping a glyph where it is painted, inserting and deleting a column with
// the map following, detecting only unmapped columns, kerning pairs, Go to
// Column and the column label.
#include "FontFixture.h"

#include "fontdata/Errors.h"
#include "text/GlyphEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Columns drawn as letters, so that moved columns can be followed: letter
// L ('A'..'Z') is the column whose row y is code 1 where bit y of
// L - 'A' + 1 is set and background elsewhere; '.' is a background column.
TColor32 LetterPixel(char letter, int y, FontSet set)
{
    // 'A' is 1, so a letter has ink in at least one row and can't be taken for a background
    // column. 'C' is 3: rows 0 and 1 are ink. 'Z' is 26 and needs five bits, so rows 5 and 6 stay
    // background.
    const int value = letter - 'A' + 1;
    return (value >> y) & 1 ? GetColor(1) : FontSetLayout(set).BackColor;
}

// Unlike Paint(), where '.' leaves the pixel alone, a '.' here writes the background colour, so
// the string decides each pixel of the columns it spans.
void PaintLetters(TBitmap32& font, FontSet set, int x, const std::string& letters)
{
    for (int i = 0; i < int(letters.size()); ++i)
        for (int y = 0; y < FontHeight; ++y)
            font.SetPixel(x + i, y,
                          letters[std::size_t(i)] == '.' ? FontSetLayout(set).BackColor
                                                         : LetterPixel(letters[std::size_t(i)], y, set));
}

// Columns x .. x + count - 1 as letters; '?' for a column no letter draws
// (a colour that is neither code 1 nor the exact background included).
std::string LettersOf(const TBitmap32& font, FontSet set, int x, int count)
{
    std::string text;
    for (int column = x; column < x + count; ++column) {
        char found = '?';
        // The candidates run '.', then jump to 'A' and go on to 'Z'. Their patterns all differ, so
        // at most one can match and the order does not affect the result.
        for (char letter = '.'; letter <= 'Z'; letter = letter == '.' ? 'A' : char(letter + 1)) {
            bool same = true;
            for (int y = 0; y < FontHeight; ++y) {
                const TColor32 expected = letter == '.' ? FontSetLayout(set).BackColor : LetterPixel(letter, y, set);
                // The whole colour is compared, alpha included. A background pixel with another
                // alpha therefore reads as '?', which shows up an edit that writes a nearly right
                // background.
                same = same && font.Pixel(column, y) == expected;
            }
            if (same) {
                found = letter;
                break;
            }
        }
        text += found;
    }
    return text;
}

// Keeps the order in which the map iterates. The expected lists in the tests are written in id
// order, so a space comes before 'a', and 'h' before 'é'.
std::vector<TGlyph> GlyphsOf(const TGlyphMap& map)
{
    std::vector<TGlyph> glyphs;
    for (const auto& [id, glyph] : map.Glyphs())
        glyphs.push_back(glyph);
    return glyphs;
}

// Reduces glyphs to their characters and keeps their order, so that a test can pin which glyphs
// come back, and in what sequence, without repeating their metrics.
std::vector<char32_t> IdsOf(const std::vector<TGlyph>& glyphs)
{
    std::vector<char32_t> ids;
    for (const TGlyph& glyph : glyphs)
        ids.push_back(glyph.Id);
    return ids;
}

// ---- InkRunAt ----

TEST(InkRunAt, TheRunOfNonBackgroundEditableColumnsAroundTheColumn)
{
    // Ink is put on both sides of each editable limit, 7 and 388, so a run that reaches past a
    // limit has to be cut there and not merely found.
    TBitmap32 font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 5, "ABCD");      // 5-8: the run is cut at column 7
    PaintLetters(font, FontSet::Main, 20, "ABC.D");   // runs 20-22 and 24
    PaintLetters(font, FontSet::Main, 386, "ABCDE");  // 386-390: cut at column 388
    // Background red, green and blue with another alpha is background.
    font.SetPixel(30, 3, FontSetLayout(FontSet::Main).BackColor & 0x00FFFFFF);

    struct TCase {
        int Column;
        std::optional<TColumnRun> Run;
    };
    // Columns 20 to 22 give the same run whichever of them is asked for. Columns 6 and 389 have
    // ink but are not editable, so they give no run; 23 is the gap that separates 20-22 from 24.
    const TCase cases[] = {
        {20, TColumnRun{20, 3}}, {21, TColumnRun{20, 3}}, {22, TColumnRun{20, 3}}, {23, std::nullopt},
        {24, TColumnRun{24, 1}}, {7, TColumnRun{7, 2}},   {8, TColumnRun{7, 2}},   {6, std::nullopt},
        {388, TColumnRun{386, 3}}, {389, std::nullopt},    {30, std::nullopt},      {100, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(InkRunAt(font, FontSet::Main, c.Column), c.Run) << "column " << c.Column;
}

TEST(InkRunAt, YellowHasItsOwnBackgroundAndLastColumn)
{
    TBitmap32 font = BlankFont(FontSet::Yellow);
    PaintLetters(font, FontSet::Yellow, 362, "ABCDE");   // 362-366; 365 is Yellow's last editable column
    // Code F is background in Main, ink in Yellow.
    Paint(font, 100, {"F"});
    // The letters reach 366, but the run stops at 365: columns 362 to 365, so 4 wide.
    EXPECT_EQ(InkRunAt(font, FontSet::Yellow, 363), (TColumnRun{362, 4}));
    EXPECT_EQ(InkRunAt(font, FontSet::Yellow, 100), (TColumnRun{100, 1}));
    EXPECT_EQ(InkRunAt(font, FontSet::Yellow, 366), std::nullopt);
    // Main's bitmap is 392 columns wide and Yellow's 368. A bitmap that does not fit its set is a
    // caller's mistake, hence EInternalError and not the EInputError used for what a user typed.
    EXPECT_THROW(InkRunAt(BlankFont(FontSet::Main), FontSet::Yellow, 100), EInternalError);
}

TEST(ColumnRunText, NamesTheColumnsAndTheWidth)
{
    // The last column is X + width - 1: 213 + 5 - 1 = 217. A run of one column gets the singular
    // and no range.
    EXPECT_EQ(ColumnRunText({213, 5}), "Columns 213-217 (5 wide)");
    EXPECT_EQ(ColumnRunText({40, 1}), "Column 40 (1 wide)");
}

// ---- UsualGap ----

TEST(UsualGap, TheMostCommonAdvanceMinusWidthAmongGlyphsWithColumns)
{
    struct TCase {
        const char* Name;
        std::vector<TGlyph> Glyphs;
        int Gap;
    };
    // A glyph's values are id, X, width, advance and offset, so the gap is the fourth less the
    // third. In "most common" the gaps are 1, 1 and 2, giving 1; in the tie they are 3 and 0,
    // giving 0. In the last case the two zero-width glyphs would outvote 'a' with 3 if they
    // counted. With no glyph that has columns the answer is 1.
    const TCase cases[] = {
        {"empty map", {}, 1},
        {"only a space", {{U' ', 7, 0, 3, 0}}, 1},
        {"most common", {{U'a', 10, 2, 3, 0}, {U'b', 20, 3, 4, 0}, {U'c', 30, 1, 3, 0}}, 1},
        {"most common wider", {{U'a', 10, 2, 4, 0}, {U'b', 20, 3, 5, 0}, {U'c', 30, 1, 2, 0}}, 2},
        {"tie takes the smaller", {{U'a', 10, 2, 5, 0}, {U'b', 20, 3, 3, 0}}, 0},
        {"negative", {{U'a', 10, 3, 2, 0}, {U'b', 20, 3, 2, 0}, {U'c', 30, 1, 3, 0}}, -1},
        {"spaces do not count", {{U'a', 10, 2, 4, 0}, {U' ', 7, 0, 3, 0}, {U'\t', 7, 0, 3, 0}}, 2},
    };
    for (const TCase& c : cases) {
        TGlyphMap map(FontSet::Main);
        for (const TGlyph& glyph : c.Glyphs)
            map.SetGlyph(glyph);
        EXPECT_EQ(UsualGap(map), c.Gap) << c.Name;
    }
}

// ---- Glyphs at columns ----

TGlyphMap OverlappingMap()
{
    // 'b' is set before 'a' and 'y' before 'x', so a result in X order can't come from the order
    // of insertion.
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'b', 12, 3, 4, 0});   // 12-14, overlaps 'a' at 12
    map.SetGlyph({U'a', 10, 3, 4, 0});   // 10-12
    map.SetGlyph({U'c', 20, 1, 2, 0});
    map.SetGlyph({U' ', 10, 0, 3, 0});   // covers no column
    map.SetGlyph({U'y', 30, 3, 4, 0});   // same X as 'x': the smaller id wins
    map.SetGlyph({U'x', 30, 2, 3, 0});
    return map;
}

TEST(GlyphAtColumn, TheGlyphWhoseColumnsContainItSmallestXFirst)
{
    const TGlyphMap map = OverlappingMap();
    // Column 12 lies in both 'a' and 'b', and 'a' wins with X 10 against 12. At 30 'x' and 'y'
    // start together and the smaller id wins; 32 is past the end of 'x', so 'y' is found there.
    const std::pair<int, char32_t> cases[] = {
        {10, U'a'}, {11, U'a'}, {12, U'a'}, {13, U'b'}, {14, U'b'}, {20, U'c'}, {30, U'x'}, {32, U'y'},
    };
    for (const auto& [column, id] : cases) {
        const TGlyph* glyph = GlyphAtColumn(map, column);
        ASSERT_NE(glyph, nullptr) << "column " << column;
        EXPECT_EQ(glyph->Id, id) << "column " << column;
    }
    // These are the columns just before and just after the glyphs. A glyph ends at X + width - 1,
    // so 15 is already past 'b'.
    for (const int column : {9, 15, 19, 21, 33})
        EXPECT_EQ(GlyphAtColumn(map, column), nullptr) << "column " << column;
}

TEST(GlyphsOverlapping, GlyphsSharingAColumnInXOrder)
{
    const TGlyphMap map = OverlappingMap();
    struct TCase {
        int First, Width;
        std::vector<char32_t> Ids;
    };
    // The range is First to First + Width - 1: 13 with width 7 ends at 19 and misses 'c', with
    // width 8 it reaches 20 and takes it in. The zero-width space is not listed even for the whole
    // font, and a width of zero or less overlaps nothing.
    const TCase cases[] = {
        {11, 2, {U'a', U'b'}}, {12, 1, {U'a', U'b'}}, {13, 7, {U'b'}},       {13, 8, {U'b', U'c'}},
        {15, 5, {}},           {0, 392, {U'a', U'b', U'c', U'x', U'y'}},       {32, 1, {U'y'}},
        {10, 0, {}},           {10, -3, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IdsOf(GlyphsOverlapping(map, c.First, c.Width)), c.Ids) << c.First << " width " << c.Width;
}

TEST(GlyphColumnsAt, TheMappedGlyphsColumnsElseTheInkRun)
{
    TBitmap32 font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 40, "ABCDE");   // one run 40-44
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'k', 40, 2, 3, 0});                // maps only 40-41
    // Column 41 is mapped, so the answer is the glyph's 2 columns and not the 5 of the ink. Column
    // 43 is ink outside the glyph and gives the whole run, the mapped columns 40 and 41 included.
    // Column 45 has neither.
    EXPECT_EQ(GlyphColumnsAt(font, FontSet::Main, &map, 41), (TColumnRun{40, 2}));
    EXPECT_EQ(GlyphColumnsAt(font, FontSet::Main, &map, 43), (TColumnRun{40, 5}));
    EXPECT_EQ(GlyphColumnsAt(font, FontSet::Main, nullptr, 41), (TColumnRun{40, 5}));
    EXPECT_EQ(GlyphColumnsAt(font, FontSet::Main, &map, 45), std::nullopt);
}

// ---- Map the glyph at the pointer ----

// Main with ink in columns 213-217 and, apart, 300-301.
TBitmap32 MapGlyphFont()
{
    TBitmap32 font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 213, "ABCDE");
    PaintLetters(font, FontSet::Main, 300, "FG");
    return font;
}

TEST(MapGlyphAt, OnANewMapTheRunWithAnAdvanceOneWider)
{
    // Any column of the run will do; 215 is in its middle. With no map the gap is 1, so the
    // advance is 5 + 1 = 6.
    const TMapGlyphPlan plan = MapGlyphAt(MapGlyphFont(), FontSet::Main, nullptr, 215, U'é');
    EXPECT_EQ(plan.Set, FontSet::Main);
    EXPECT_EQ(plan.Run, (TColumnRun{213, 5}));
    EXPECT_EQ(plan.Glyph, (TGlyph{U'é', 213, 5, 6, 0}));
    EXPECT_TRUE(plan.Replaced.empty());
    EXPECT_EQ(ReplacedGlyphsText(plan), "");

    // MapGlyphAt takes the map as const and only works out a plan; the changed map is what
    // ApplyMapGlyphPlan returns. Given no map, it starts one with the default line height.
    const TGlyphMap map = ApplyMapGlyphPlan(nullptr, plan);
    EXPECT_EQ(map.Set(), FontSet::Main);
    EXPECT_EQ(map.LineHeight(), DefaultLineHeight);
    EXPECT_EQ(GlyphsOf(map), (std::vector<TGlyph>{{U'é', 213, 5, 6, 0}}));
}

TEST(MapGlyphAt, TakesTheMapsUsualGapAndKeepsItsOtherGlyphs)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'a', 10, 3, 5, 0});   // gap 2
    map.SetGlyph({U'b', 20, 2, 4, 0});   // gap 2
    map.SetGlyph({U'c', 30, 1, 2, 0});   // gap 1
    map.SetKerning(U'a', U'b', -1);
    // The gaps 2, 2 and 1 make 2 the usual one, so a run 2 wide gets an advance of 4.
    const TMapGlyphPlan plan = MapGlyphAt(MapGlyphFont(), FontSet::Main, &map, 301, U'g');
    EXPECT_EQ(plan.Glyph, (TGlyph{U'g', 300, 2, 4, 0}));
    EXPECT_TRUE(plan.Replaced.empty());

    // Comparing whole maps also covers what must not change: the three other glyphs, their kerning
    // and the line height.
    TGlyphMap expected = map;
    expected.SetGlyph({U'g', 300, 2, 4, 0});
    EXPECT_EQ(ApplyMapGlyphPlan(&map, plan), expected);
}

TEST(MapGlyphAt, ReplacesOverlappedGlyphsAndTheSameCharacter)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'e', 210, 5, 6, 0});   // 210-214: overlaps the run 213-217
    map.SetGlyph({U'f', 217, 2, 3, 0});   // 217-218: overlaps at 217
    map.SetGlyph({U'é', 300, 2, 3, 0});   // the same character, elsewhere
    map.SetGlyph({U'h', 219, 1, 2, 0});   // next to the run: stays
    map.SetKerning(U'é', U'h', 2);        // the new glyph's character: kept
    map.SetKerning(U'e', U'h', -1);       // a replaced glyph's: goes
    // The run 213-217 shares 213 and 214 with 'e' and 217 with 'f'. 'h' begins at 219, with 218
    // free between them, so it is not touched. The old 'é' does not overlap but has to go, because
    // a map holds one glyph per character.
    const TMapGlyphPlan plan = MapGlyphAt(MapGlyphFont(), FontSet::Main, &map, 213, U'é');
    EXPECT_EQ(IdsOf(plan.Replaced), (std::vector<char32_t>{U'e', U'f', U'é'}));
    EXPECT_EQ(ReplacedGlyphsText(plan), "Replaces 'e' (columns 210-214), 'f' (columns 217-218) and 'é' (columns 300-301).");

    const TGlyphMap after = ApplyMapGlyphPlan(&map, plan);
    // The new glyph takes over the kerning of its character, so 'é' 'h' stays at 2, while 'e' 'h'
    // goes with 'e'. One pair is left.
    EXPECT_EQ(GlyphsOf(after), (std::vector<TGlyph>{{U'h', 219, 1, 2, 0}, {U'é', 213, 5, 6, 0}}));
    EXPECT_EQ(after.Kerning(U'é', U'h'), 2);
    EXPECT_EQ(after.Kernings().size(), 1u);
}

TEST(MapGlyphAt, TheCharacterAlreadyMappedIsMoved)
{
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'é', 213, 3, 4, 1});   // part of the run, mapped before
    // The pointer is at 217, outside the old glyph's 213-215 but in the same run, so the glyph is
    // measured anew: 5 wide, advance 6 from the map's gap of 1, and the old offset of 1 gives way
    // to 0.
    const TMapGlyphPlan plan = MapGlyphAt(MapGlyphFont(), FontSet::Main, &map, 217, U'é');
    EXPECT_EQ(IdsOf(plan.Replaced), (std::vector<char32_t>{U'é'}));   // once, though it overlaps too
    EXPECT_EQ(ReplacedGlyphsText(plan), "Replaces 'é' (columns 213-215).");
    EXPECT_EQ(GlyphsOf(ApplyMapGlyphPlan(&map, plan)), (std::vector<TGlyph>{{U'é', 213, 5, 6, 0}}));
}

TEST(MapGlyphAt, RefusesEmptyAndUneditableColumnsAndNonCharacters)
{
    const TBitmap32 font = MapGlyphFont();
    TGlyphMap map(FontSet::Main);
    struct TCase {
        int Column;
        char32_t Character;
        const char* Message;
    };
    // 212 and 218 are the empty neighbours of the run, 6 and 389 the first columns past the
    // editable ones. The surrogate is tried on column 215, which has ink, so that the character
    // alone can be the reason for the refusal.
    const TCase cases[] = {
        {218, U'x', "Column 218 is empty."},
        {212, U'x', "Column 212 is empty."},
        {6, U'x', "Column 6 is outside the editable columns of Main (7 to 388)."},
        {389, U'x', "Column 389 is outside the editable columns of Main (7 to 388)."},
        {215, char32_t(0xD800), "U+D800 is not a Unicode scalar value."},
    };
    for (const TCase& c : cases) {
        try {
            MapGlyphAt(font, FontSet::Main, &map, c.Column, c.Character);
            // ADD_FAILURE records the failure and lets the loop go on, so one bad case does not
            // hide the ones after it.
            ADD_FAILURE() << "column " << c.Column << " was not refused";
        } catch (const EInputError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    const TGlyphMap yellowMap(FontSet::Yellow);
    // Column and character are fine here; the map belongs to another set. That can't come from a
    // user's typing, so it is an EInternalError.
    EXPECT_THROW(MapGlyphAt(font, FontSet::Main, &yellowMap, 215, U'x'), EInternalError);
}

// ---- Insert Column and Delete Column ----
//
// Main, columns 3-17 and 380-391 (the rest background):
//   3-6    W X Y Z   outside the editable columns
//   7-8    A B       'a' (7, 2 wide, advance 3); ' ' at 7, 0 wide
//   10-12  C D E     'b' (10, 3 wide, advance 4, offset 1)
//   14     F         'i' (14, 1 wide, advance 2)
//   385-387 G H I    'z' (385, 3 wide, advance 4)
//   389-391 J K L    outside the editable columns
// Kernings: 'a' 'b' -1 and 'i' 'b' 2.
// Variants: column 388 painted M and mapped in 'z' (385, 4 wide, advance 5);
// a 1-wide glyph '_' mapped on the background column 388.
enum class TVariant { Plain, LastColumnInk, BlankGlyphAtEnd };

// Character i of the string stands at column 3 + i: 'A' at 7, 'C' at 10, 'F' at 14. No letter is
// used twice in the two strings, so a column that moves, vanishes or is copied can be told from
// its neighbours.
constexpr char LeftLetters[] = "WXYZAB.CDE.F...";   // columns 3-17
constexpr char RightLetters[] = ".....GHI.JKL";     // columns 380-391

// Both arguments are overwritten completely, so a test may pass default-made objects, and a case
// can't inherit anything from the one before.
void ColumnFixture(TVariant variant, TBitmap32& font, TGlyphMap& map)
{
    font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 3, LeftLetters);
    PaintLetters(font, FontSet::Main, 380, RightLetters);
    map = TGlyphMap(FontSet::Main);
    map.SetGlyph({U'a', 7, 2, 3, 0});
    map.SetGlyph({U' ', 7, 0, 3, 0});
    map.SetGlyph({U'b', 10, 3, 4, 1});
    map.SetGlyph({U'i', 14, 1, 2, 0});
    map.SetGlyph({U'z', 385, 3, 4, 0});
    map.SetKerning(U'a', U'b', -1);
    map.SetKerning(U'i', U'b', 2);
    // Setting 'z' again replaces its first entry. It now covers the painted column 388, which
    // makes this the variant in which an insert has no room.
    if (variant == TVariant::LastColumnInk) {
        PaintLetters(font, FontSet::Main, 388, "M");
        map.SetGlyph({U'z', 385, 4, 5, 0});
    } else if (variant == TVariant::BlankGlyphAtEnd) {
        // The pixels of 388 stay background, so an insert is allowed, yet the glyph mapped there
        // has nowhere to go.
        map.SetGlyph({U'_', 388, 1, 2, 0});
    }
}

// One edit on a fresh fixture with everything it must leave behind. Left and Right show the 15 and
// 12 columns around the two ends of the editable range.
struct TColumnCase {
    const char* Name;
    TVariant Variant;
    bool Insert;   // else Delete
    int Column;
    std::string Left, Right;          // columns 3-17 and 380-391 after
    std::vector<TGlyph> Glyphs;       // the whole map after, in id order
    std::vector<char32_t> Removed;
    std::string Message;
};

// On insert, glyphs that start at or after the column move right by one, and a glyph that starts
// before it and still covers it grows. At 11, 'b' (10-12) goes from width 3 and advance 4 to 4 and
// 5, 'i' from 14 to 15 and 'z' from 385 to 386. At 10 'b' moves instead. On delete, the glyph that
// covers the column shrinks and keeps its X, later ones move left, and one with no column left is
// removed. The zero-width space at 7 moves on an insert at 7 but stays on a delete there.
const TColumnCase ColumnCases[] = {
    {"insert inside a glyph: it grows", TVariant::Plain, true, 11, "WXYZAB.C.DE.F..", "......GHIJKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 4, 5, 1}, {U'i', 15, 1, 2, 0},
      {U'z', 386, 3, 4, 0}},
     {}, "Inserted column 11 into 'b', now 4 wide."},
    {"insert at a glyph's first column: it moves", TVariant::Plain, true, 10, "WXYZAB..CDE.F..", "......GHIJKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 11, 3, 4, 1}, {U'i', 15, 1, 2, 0}, {U'z', 386, 3, 4, 0}},
     {}, "Inserted column 10."},
    {"insert between glyphs, right after one", TVariant::Plain, true, 13, "WXYZAB.CDE..F..", "......GHIJKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 15, 1, 2, 0}, {U'z', 386, 3, 4, 0}},
     {}, "Inserted column 13."},
    {"insert at the first editable column", TVariant::Plain, true, 7, "WXYZ.AB.CDE.F..", "......GHIJKL",
     {{U' ', 8, 0, 3, 0}, {U'a', 8, 2, 3, 0}, {U'b', 11, 3, 4, 1}, {U'i', 15, 1, 2, 0}, {U'z', 386, 3, 4, 0}},
     {}, "Inserted column 7."},
    {"insert inside the last glyph: it grows to the last column", TVariant::Plain, true, 387, LeftLetters,
     ".....GH.IJKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 14, 1, 2, 0}, {U'z', 385, 4, 5, 0}},
     {}, "Inserted column 387 into 'z', now 4 wide."},
    {"insert at the last editable column", TVariant::Plain, true, 388, LeftLetters, RightLetters,
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 14, 1, 2, 0}, {U'z', 385, 3, 4, 0}},
     {}, "Inserted column 388."},
    {"insert: a 1-wide glyph on the last column falls off", TVariant::BlankGlyphAtEnd, true, 100, LeftLetters,
     "......GHIJKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 14, 1, 2, 0}, {U'z', 386, 3, 4, 0}},
     {U'_'}, "Inserted column 100. Removed from the map, no column left: '_'."},
    {"delete inside a glyph: it shrinks", TVariant::Plain, false, 11, "WXYZAB.CE.F....", "....GHI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 2, 3, 1}, {U'i', 13, 1, 2, 0}, {U'z', 384, 3, 4, 0}},
     {}, "Deleted column 11 of 'b', now 2 wide."},
    {"delete at a glyph's first column: it keeps its X", TVariant::Plain, false, 10, "WXYZAB.DE.F....",
     "....GHI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 2, 3, 1}, {U'i', 13, 1, 2, 0}, {U'z', 384, 3, 4, 0}},
     {}, "Deleted column 10 of 'b', now 2 wide."},
    {"delete between glyphs, right after one", TVariant::Plain, false, 9, "WXYZABCDE.F....", "....GHI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 9, 3, 4, 1}, {U'i', 13, 1, 2, 0}, {U'z', 384, 3, 4, 0}},
     {}, "Deleted column 9."},
    {"delete the column of a 1-wide glyph: it goes", TVariant::Plain, false, 14, "WXYZAB.CDE.....",
     "....GHI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'z', 384, 3, 4, 0}},
     {U'i'}, "Deleted column 14. Removed from the map, no column left: 'i'."},
    {"delete at the first editable column", TVariant::Plain, false, 7, "WXYZB.CDE.F....", "....GHI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 1, 2, 0}, {U'b', 9, 3, 4, 1}, {U'i', 13, 1, 2, 0}, {U'z', 384, 3, 4, 0}},
     {}, "Deleted column 7 of 'a', now 1 wide."},
    {"delete inside the last glyph", TVariant::Plain, false, 386, LeftLetters, ".....GI..JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 14, 1, 2, 0}, {U'z', 385, 2, 3, 0}},
     {}, "Deleted column 386 of 'z', now 2 wide."},
    {"delete at the last editable column", TVariant::LastColumnInk, false, 388, LeftLetters, ".....GHI.JKL",
     {{U' ', 7, 0, 3, 0}, {U'a', 7, 2, 3, 0}, {U'b', 10, 3, 4, 1}, {U'i', 14, 1, 2, 0}, {U'z', 385, 3, 4, 0}},
     {}, "Deleted column 388 of 'z', now 3 wide."},
};

TEST(InsertDeleteColumn, PixelsAndMapTogether)
{
    for (const TColumnCase& c : ColumnCases) {
        SCOPED_TRACE(c.Name);
        TBitmap32 font;
        TGlyphMap map;
        ColumnFixture(c.Variant, font, map);
        const TColumnEditResult result = c.Insert ? InsertColumn(font, FontSet::Main, &map, c.Column)
                                                  : DeleteColumn(font, FontSet::Main, &map, c.Column);
        // W to Z and J to L must read the same in each case: the shift stays between columns 7 and
        // 388, and what lies outside is not pulled along.
        EXPECT_EQ(LettersOf(font, FontSet::Main, 3, 15), c.Left);
        EXPECT_EQ(LettersOf(font, FontSet::Main, 380, 12), c.Right);
        // Every column outside the two windows is background, as before.
        for (int x = 18; x < 380; ++x)
            ASSERT_TRUE(IsBackgroundColumn(font, FontSet::Main, x)) << "column " << x;
        for (int x : {0, 1, 2})
            ASSERT_TRUE(IsBackgroundColumn(font, FontSet::Main, x)) << "column " << x;
        EXPECT_EQ(GlyphsOf(map), c.Glyphs);
        EXPECT_EQ(IdsOf(result.Removed), c.Removed);
        EXPECT_EQ(result.Message, c.Message);
        // A removed glyph's kernings go with it; the others stay.
        EXPECT_EQ(map.Kerning(U'a', U'b'), -1);
        // 'a' and 'b' survive every case, so their pair is always expected; 'i' is removed in one,
        // and its pair must then read 0.
        EXPECT_EQ(map.Kerning(U'i', U'b'), map.Contains(U'i') ? 2 : 0);
    }
}

TEST(InsertDeleteColumn, TheRemovedGlyphIsReportedAsItWas)
{
    TBitmap32 font;
    TGlyphMap map;
    ColumnFixture(TVariant::Plain, font, map);
    // Column 14 is the only column of 'i'. The result holds the glyph with the X, width and
    // advance it had before the edit, not a shrunken one of width 0.
    const TColumnEditResult result = DeleteColumn(font, FontSet::Main, &map, 14);
    EXPECT_EQ(result.Removed, (std::vector<TGlyph>{{U'i', 14, 1, 2, 0}}));
}

TEST(InsertDeleteColumn, WithoutAMapOnlyThePixelsMove)
{
    TBitmap32 font;
    TGlyphMap unused;
    ColumnFixture(TVariant::Plain, font, unused);
    // The same column as in the first table case, but with no glyph to name, so the message ends
    // after the number. The delete below then works on the font this insert left behind.
    EXPECT_EQ(InsertColumn(font, FontSet::Main, nullptr, 11).Message, "Inserted column 11.");
    EXPECT_EQ(LettersOf(font, FontSet::Main, 3, 15), "WXYZAB.C.DE.F..");
    EXPECT_EQ(DeleteColumn(font, FontSet::Main, nullptr, 7).Message, "Deleted column 7.");
    EXPECT_EQ(LettersOf(font, FontSet::Main, 3, 15), "WXYZB.C.DE.F...");
}

TEST(InsertDeleteColumn, InsertIsRefusedWhenTheLastEditableColumnHasInk)
{
    // The pixels alone cause the refusal, so it happens with and without a map. With one, the
    // message also names 'z', which covers 385 to 388 in this variant.
    for (const bool mapped : {true, false}) {
        TBitmap32 font;
        TGlyphMap map;
        ColumnFixture(TVariant::LastColumnInk, font, map);
        const TBitmap32 fontBefore = font;
        const TGlyphMap mapBefore = map;
        try {
            InsertColumn(font, FontSet::Main, mapped ? &map : nullptr, 20);
            ADD_FAILURE() << "the insert was not refused";
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(mapped ? "Column 388 'z'" : "Column 388") +
                          " is not empty: inserting a column at 20 would push it past the last editable column "
                          "of Main.");
        }
        // A refused insert must leave pixels and map untouched; the check for room has to come
        // before the first column is moved.
        EXPECT_EQ(font, fontBefore);
        EXPECT_EQ(map, mapBefore);
    }
}

TEST(InsertDeleteColumn, ColumnsOutsideTheEditableRangeAreRefused)
{
    struct TCase {
        FontSet Set;
        bool Insert;
        int Column;
        const char* Message;
    };
    // The cases lie just outside each limit and further out. 391 in Main and 366 in Yellow exist
    // in the bitmap and are still refused, because the editable range counts and not the bitmap's
    // width.
    const TCase cases[] = {
        {FontSet::Main, true, 6, "Column 6 is outside the editable columns of Main (7 to 388)."},
        {FontSet::Main, false, 6, "Column 6 is outside the editable columns of Main (7 to 388)."},
        {FontSet::Main, true, 389, "Column 389 is outside the editable columns of Main (7 to 388)."},
        {FontSet::Main, false, 391, "Column 391 is outside the editable columns of Main (7 to 388)."},
        {FontSet::Main, false, -1, "Column -1 is outside the editable columns of Main (7 to 388)."},
        {FontSet::Yellow, true, 366, "Column 366 is outside the editable columns of Yellow (7 to 365)."},
        {FontSet::Yellow, false, 400, "Column 400 is outside the editable columns of Yellow (7 to 365)."},
    };
    for (const TCase& c : cases) {
        TBitmap32 font = BlankFont(c.Set);
        // Columns 0 to 13 carry letters, so there is ink on both sides of column 7 and a shift
        // would change the picture.
        PaintLetters(font, c.Set, 0, "ABCDEFGHIJKLMN");
        const TBitmap32 before = font;
        TGlyphMap map(c.Set);
        map.SetGlyph({U'a', 7, 3, 4, 0});
        const TGlyphMap mapBefore = map;
        try {
            if (c.Insert)
                InsertColumn(font, c.Set, &map, c.Column);
            else
                DeleteColumn(font, c.Set, &map, c.Column);
            ADD_FAILURE() << "column " << c.Column << " was not refused";
        } catch (const EInputError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(font, before);
        EXPECT_EQ(map, mapBefore);
    }
}

TEST(InsertDeleteColumn, YellowUsesItsLastColumnAndBackground)
{
    TBitmap32 font = BlankFont(FontSet::Yellow);
    PaintLetters(font, FontSet::Yellow, 360, "ABCDEFGH");   // 360-367; 366 and 367 are not editable
    TGlyphMap map(FontSet::Yellow);
    map.SetGlyph({U'q', 363, 3, 4, 0});                      // 363-365, to the last editable column
    // 'B' at 361 goes, C to F move to 361-364, and 365 is freed. G and H at 366 and 367 stay,
    // which leaves the gap before "GH" in the text below.
    DeleteColumn(font, FontSet::Yellow, &map, 361);
    EXPECT_EQ(LettersOf(font, FontSet::Yellow, 358, 10), "..ACDEF.GH");
    EXPECT_EQ(GlyphsOf(map), (std::vector<TGlyph>{{U'q', 362, 3, 4, 0}}));
    // The freed column is Yellow's background exactly (code C, opaque).
    for (int y = 0; y < FontHeight; ++y)
        EXPECT_EQ(font.Pixel(365, y), GetColor(12));

    // Column 365 is background now: an insert has room, and 'q' moves back
    // to end at the last editable column.
    InsertColumn(font, FontSet::Yellow, &map, 358);
    EXPECT_EQ(LettersOf(font, FontSet::Yellow, 358, 10), "...ACDEFGH");
    EXPECT_EQ(GlyphsOf(map), (std::vector<TGlyph>{{U'q', 363, 3, 4, 0}}));
}

TEST(InsertDeleteColumn, TheAdvanceFollowsTheWidthButNotBelowZero)
{
    TBitmap32 font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 50, "ABC");
    TGlyphMap map(FontSet::Main);
    // The advance of 1 is smaller than the width of 3. The first delete takes both down by one, to
    // 0 and 2; the second takes the width to 1 while the advance stays at 0. The offset of -2 is
    // never touched.
    map.SetGlyph({U'o', 50, 3, 1, -2});   // drawn over its neighbours
    DeleteColumn(font, FontSet::Main, &map, 51);
    EXPECT_EQ(*map.Find(U'o'), (TGlyph{U'o', 50, 2, 0, -2}));
    DeleteColumn(font, FontSet::Main, &map, 51);
    EXPECT_EQ(*map.Find(U'o'), (TGlyph{U'o', 50, 1, 0, -2}));
    // 50 is the glyph's first column, so the insert moves it to 51 and leaves width and advance
    // alone.
    InsertColumn(font, FontSet::Main, &map, 50);
    EXPECT_EQ(*map.Find(U'o'), (TGlyph{U'o', 51, 1, 0, -2}));
}

// ---- Detect only what is not mapped ----

// Main with runs 7-8, 12-15, 20 and 30-31; 'a' maps 7-8, 'b' 12-13 (part of
// a run), plus a space.
void DetectFixture(TBitmap32& font, TGlyphMap& map)
{
    font = BlankFont(FontSet::Main);
    PaintLetters(font, FontSet::Main, 7, "AB");
    PaintLetters(font, FontSet::Main, 12, "CDEF");
    PaintLetters(font, FontSet::Main, 20, "G");
    PaintLetters(font, FontSet::Main, 30, "HI");
    map = TGlyphMap(FontSet::Main);
    // The line height of 9 and the space's advance of 4 differ from what detection would set by
    // itself (8 and 3), so a test can tell whether they were kept.
    map.SetLineHeight(9);
    map.SetGlyph({U'a', 7, 2, 3, 0});
    map.SetGlyph({U'b', 12, 2, 3, 0});
    map.SetGlyph({U' ', 7, 0, 4, 0});
}

TEST(DetectUnmapped, AppendsTheUnmappedRunsInStripOrder)
{
    TBitmap32 font;
    TGlyphMap map;
    DetectFixture(font, map);
    // 'b' covers 12 and 13 of the run 12-15, so the rest, 14-15, counts as a run of its own. With
    // 20 and 30-31 that makes three, and each advance is the width plus the default gap of 1.
    const TDetectUnmappedResult r = DetectUnmapped(font, FontSet::Main, &map, U"xyz");
    EXPECT_EQ(r.Found, 3);
    EXPECT_EQ(r.Given, 3);
    EXPECT_FALSE(r.Mismatch);
    const std::vector<TGlyph> added{{U'x', 14, 2, 3, 0}, {U'y', 20, 1, 2, 0}, {U'z', 30, 2, 3, 0}};
    EXPECT_EQ(r.Added, added);
    TGlyphMap expected = map;
    for (const TGlyph& glyph : added)
        expected.SetGlyph(glyph);
    EXPECT_EQ(r.Map, expected);   // line height and space kept, no space added
    EXPECT_TRUE(r.AlreadyMapped.empty());
}

TEST(DetectUnmapped, CharactersAlreadyMappedAreLeftOut)
{
    TBitmap32 font;
    TGlyphMap map;
    DetectFixture(font, map);
    TDetectOptions options;
    options.Gap = 2;
    // 'a', the space and 'b' are in the map and are set aside in the order given. That leaves "xy"
    // for three runs: 14-15 and 20 are taken, 30-31 stays unmapped, and the counts no longer
    // match.
    const TDetectUnmappedResult r = DetectUnmapped(font, FontSet::Main, &map, U"ax by", options);
    EXPECT_EQ(r.AlreadyMapped, U"a b");
    EXPECT_EQ(r.Given, 2);
    EXPECT_TRUE(r.Mismatch);
    EXPECT_EQ(MismatchText(r), "glyphs: 3 found, 2 characters given");
    // The gap of 2 applies to the new glyphs: 2 + 2 = 4 and 1 + 2 = 3. 'a' keeps its advance of 3,
    // as the line after the next shows.
    EXPECT_EQ(r.Added, (std::vector<TGlyph>{{U'x', 14, 2, 4, 0}, {U'y', 20, 1, 3, 0}}));
    EXPECT_EQ(*r.Map.Find(U'a'), (TGlyph{U'a', 7, 2, 3, 0}));
    EXPECT_EQ(r.Map.GlyphCount(), 5);
}

TEST(DetectUnmapped, ByCellsLeavesOutCellsWithAMappedColumn)
{
    TBitmap32 font;
    TGlyphMap map;
    DetectFixture(font, map);
    TDetectOptions options;
    options.Mode = TDetectMode::Cells;
    options.CellWidth = 4;   // cells 7-10, 11-14, 15-18, ...: 95 in 382 columns
    const TDetectUnmappedResult r = DetectUnmapped(font, FontSet::Main, &map, U"xy", options);
    // 'a' spoils the cell 7-10 and 'b' the cell 11-14, so 95 - 2 = 93 are free and the first of
    // them starts at 15. Having fewer characters than cells is no mismatch in this mode, and the
    // advance is the cell width with no gap added.
    EXPECT_EQ(r.Found, 93);
    EXPECT_FALSE(r.Mismatch);
    EXPECT_EQ(r.Added, (std::vector<TGlyph>{{U'x', 15, 4, 4, 0}, {U'y', 19, 4, 4, 0}}));
}

TEST(DetectUnmapped, WithoutAMapItIsDetection)
{
    TBitmap32 font;
    TGlyphMap unused;
    DetectFixture(font, unused);
    // With nothing mapped, 12-15 is one run again, so there are four runs for four characters.
    // Added lists these four and not the space that detection puts into the map.
    const TDetectUnmappedResult r = DetectUnmapped(font, FontSet::Main, nullptr, U"pqrs");
    const TDetectResult plain = DetectGlyphMap(font, FontSet::Main, U"pqrs");
    EXPECT_EQ(r.Map, plain.Map);
    EXPECT_EQ(r.Found, 4);
    EXPECT_EQ(r.Given, 4);
    EXPECT_EQ(IdsOf(r.Added), (std::vector<char32_t>{U'p', U'q', U'r', U's'}));
}

TEST(DetectUnmapped, RefusesWhatDetectionRefuses)
{
    TBitmap32 font;
    TGlyphMap map;
    DetectFixture(font, map);
    const TGlyphMap before = map;
    // A repeated character is refused even though neither copy is in the map yet, and a negative
    // gap as well. The map passed in must come out of both refusals unchanged.
    EXPECT_THROW(DetectUnmapped(font, FontSet::Main, &map, U"xx"), EInputError);
    TDetectOptions options;
    options.Gap = -1;
    EXPECT_THROW(DetectUnmapped(font, FontSet::Main, &map, U"x", options), EInputError);
    EXPECT_EQ(map, before);
}

// ---- Kerning pairs ----

TEST(KerningPairs, SetWithinBoundsAndRemove)
{
    TGlyphMap map(FontSet::Main);
    // Both bounds are included. The pair is ordered, so 'A' 'V' and 'V' 'A' hold separate amounts.
    SetKerningPair(map, U'A', U'V', -1024);
    SetKerningPair(map, U'V', U'A', 1024);
    EXPECT_EQ(map.Kerning(U'A', U'V'), -1024);
    EXPECT_EQ(map.Kerning(U'V', U'A'), 1024);

    // Taken before the refused calls; the comparison further down shows that none of them stored a
    // part of its pair.
    const TGlyphMap before = map;
    for (const int amount : {1025, -1025, 100000}) {
        EXPECT_THROW(SetKerningPair(map, U'A', U'V', amount), EInputError) << amount;
    }
    try {
        SetKerningPair(map, U'A', U'V', 2000);
        ADD_FAILURE() << "2000 was not refused";
    } catch (const EInputError& e) {
        EXPECT_STREQ(e.what(), "The kerning amount 2000 is outside -1024 to 1024.");
    }
    // The amount is valid in these two calls, so the characters are the reason: a surrogate on the
    // left, a value above 0x10FFFF on the right.
    EXPECT_THROW(SetKerningPair(map, char32_t(0xDC00), U'V', 1), EInputError);
    EXPECT_THROW(SetKerningPair(map, U'A', char32_t(0x110000), 1), EInputError);
    EXPECT_EQ(map, before);

    // An amount of 0 drops the pair instead of storing a zero. Otherwise the map would still hold
    // an entry after the other pair is removed, and the last line would fail.
    SetKerningPair(map, U'A', U'V', 0);
    EXPECT_EQ(map.Kerning(U'A', U'V'), 0);
    // The result tells whether there was a pair to remove, so a second call gives false and is no
    // error.
    EXPECT_TRUE(RemoveKerningPair(map, U'V', U'A'));
    EXPECT_FALSE(RemoveKerningPair(map, U'V', U'A'));
    EXPECT_TRUE(map.Kernings().empty());
}

// ---- Go to Column and the column label ----

TGlyphMap GoToMap()
{
    // The glyphs are picked to clash with the input rules: '7' is also a column number, the
    // apostrophe is also the quote mark, the space has no columns, and the tab can't be shown as a
    // character.
    TGlyphMap map(FontSet::Main);
    map.SetGlyph({U'é', 213, 5, 6, 0});
    map.SetGlyph({U'7', 50, 3, 4, 0});
    map.SetGlyph({U' ', 9, 0, 3, 0});
    map.SetGlyph({U'\'', 60, 1, 2, 0});
    map.SetGlyph({U'\t', 70, 2, 3, 0});
    return map;
}

TEST(ParseGoToColumn, ANumberIsAColumnACharacterItsGlyph)
{
    const TGlyphMap map = GoToMap();
    // Digits are read as a column first, so 7 means column 7, and quotes are needed to reach the
    // glyph '7' at 50. Blanks around a number are ignored, but a blank alone is the space
    // character at 9. An apostrophe alone is itself, not an open quote. A letter with a combining
    // accent is composed before the lookup.
    const std::pair<const char*, int> cases[] = {
        {"213", 213},     {" 213 ", 213},       {"0", 0},          {"391", 391}, {"+5", 5}, {"007", 7},
        {"7", 7},         {"'7'", 50},          {"\xC3\xA9", 213}, {"e\xCC\x81", 213},     {" ", 9},
        {"'", 60},        {"' '", 9},
    };
    for (const auto& [text, column] : cases)
        EXPECT_EQ(ParseGoToColumn(text, FontSet::Main, &map), column) << '"' << text << '"';
    // A number needs no map. The limit is the bitmap's width and not the editable range, so 367 is
    // accepted for Yellow although its editing ends at 365.
    EXPECT_EQ(ParseGoToColumn("12", FontSet::Main, nullptr), 12);
    EXPECT_EQ(ParseGoToColumn("367", FontSet::Yellow, nullptr), 367);
}

TEST(ParseGoToColumn, Refusals)
{
    const TGlyphMap map = GoToMap();
    const TGlyphMap yellowMap(FontSet::Yellow);
    struct TCase {
        const char* Text;
        FontSet Set;
        const TGlyphMap* Map;
        const char* Message;
    };
    // A sign or too many digits still make a number: the 20-digit one exceeds 64 bits and is
    // quoted back as typed, not wrapped or cut off. Without a map a character can't be looked up,
    // so the message asks for a column. Two characters are neither form, and the message then
    // gives the range of the set.
    const TCase cases[] = {
        {"999", FontSet::Main, &map, "Column 999 is outside Main (0 to 391)."},
        {"392", FontSet::Main, &map, "Column 392 is outside Main (0 to 391)."},
        {"-1", FontSet::Main, &map, "Column -1 is outside Main (0 to 391)."},
        {"99999999999999999999", FontSet::Main, &map, "Column 99999999999999999999 is outside Main (0 to 391)."},
        {"368", FontSet::Yellow, &yellowMap, "Column 368 is outside Yellow (0 to 367)."},
        {"x", FontSet::Main, &map, "'x' is not in the glyph map of Main."},
        {"\xC3\xA9", FontSet::Yellow, &yellowMap, "'\xC3\xA9' is not in the glyph map of Yellow."},
        {"\xC3\xA9", FontSet::Main, nullptr, "Main has no glyph map: type a font column."},
        {"", FontSet::Main, &map, "Type a font column or a character."},
        {"ab", FontSet::Main, &map, "Type a font column (0 to 391) or one character, not \"ab\"."},
        {"1 2", FontSet::Main, &map, "Type a font column (0 to 391) or one character, not \"1 2\"."},
        {"\xFF", FontSet::Main, &map, "The text is not valid UTF-8."},
    };
    for (const TCase& c : cases) {
        try {
            ParseGoToColumn(c.Text, c.Set, c.Map);
            ADD_FAILURE() << '"' << c.Text << "\" was not refused";
        } catch (const EInputError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(GlyphColumnLabel, TheColumnAndTheGlyphThere)
{
    const TGlyphMap map = GoToMap();
    // 213 and 217 are the first and last columns of the glyph, and 218 the first past it, which
    // gets the number alone.
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, &map, 213), "Column 213 '\xC3\xA9'");
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, &map, 217), "Column 217 '\xC3\xA9'");
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, &map, 218), "Column 218");
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, &map, 9), "Column 9");   // the space covers no column
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, &map, 71), "Column 71 U+0009");
    EXPECT_EQ(GlyphColumnLabel(FontSet::Main, nullptr, 213), "Column 213");
}

TEST(GlyphName, QuotedCharacterOrCodePoint)
{
    // Characters that can be shown are quoted, the space too. Controls, surrogates and values
    // above 0x10FFFF are written as U+ with at least four hex digits, so a name can be made even
    // for a value that is no character.
    EXPECT_EQ(GlyphName(U'a'), "'a'");
    EXPECT_EQ(GlyphName(U' '), "' '");
    EXPECT_EQ(GlyphName(U'😀'), "'\xF0\x9F\x98\x80'");
    EXPECT_EQ(GlyphName(U'\n'), "U+000A");
    EXPECT_EQ(GlyphName(char32_t(0x85)), "U+0085");
    EXPECT_EQ(GlyphName(char32_t(0xD800)), "U+D800");
    EXPECT_EQ(GlyphName(char32_t(0x110000)), "U+110000");
}

} // namespace

namespace {

// What a user types for a glyph's character: one character as composed, or
// U+ and hex; anything else names none.
TEST(ParseTypedCharacter, OneComposedCharacterOrItsCode)
{
    // The input is composed first and then has to be exactly one character, so e with one accent
    // passes, and with two it leaves é plus an accent and is refused. After U+ upper and lower
    // case both work and leading zeros may be missing. The emoji is two UTF-16 units but one
    // character, so counting units would wrongly refuse it.
    const struct {
        const char16_t* Typed;
        std::optional<char32_t> Character;
    } cases[] = {
        {u"é", U'é'},
        {u"e\u0301", U'é'},          // typed decomposed, as some systems send it
        {u"E\u0301", U'É'},
        {u"U+00E9", U'é'},
        {u"u+e9", U'é'},
        {u"U+0020", U' '},
        {u" ", U' '},
        {u"\U0001F600", U'\U0001F600'},
        {u"", std::nullopt},
        {u"ab", std::nullopt},
        {u"e\u0301\u0301", std::nullopt},   // two characters even composed
        {u"U+", std::nullopt},
        {u"U+D800", std::nullopt},    // a surrogate is no character
        {u"U+110000", std::nullopt},
        {u"U+zz", std::nullopt},
    };
    // fromUtf16 reads up to the terminating zero, so the empty literal gives an empty string. The
    // text is printed with a failure because the cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(ParseTypedCharacter(QString::fromUtf16(c.Typed)), c.Character)
            << QString::fromUtf16(c.Typed).toStdString();
}

} // namespace
