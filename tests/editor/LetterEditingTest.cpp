// Letter-level editing in the document: Insert Column and Delete Column as
// one step over the pixels and the map together, Map the Glyph at a column,
// Detect of unmapped columns, kerning edits, Copy Glyph and Paste at a
// font column, and Go to Column's move of the edit window.
//
// The ROMs are generated with blank fonts (every pixel the set's
// background) and whole columns of ink drawn in chosen codes, so what a
// step should leave can be written down column by column.
#include "editor/Document.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "support/RomFactory.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Whole columns of ink from `First` on, one code a column (all 7 rows).
struct TInk {
    // Font column of the first code; Codes[i] lands at First + i, so {20, {1, 3, 4}} inks columns
    // 20 to 22.
    int First;
    std::vector<int> Codes;
};

// Kerning for an ordered pair: First stands to the left of Second, and the reverse pair would be a
// separate entry.
struct TKern {
    char32_t First, Second;
    int Amount;
};

// The layout gives the background as a colour, while the ROM stores codes, so this converts back.
// The result is dereferenced unchecked, which requires the background to be a palette colour with
// a code.
int BackCode(FontSet set)
{
    return *GetColorHEX(FontSetLayout(set).BackColor);
}

// The set's font as the ink describes it: background elsewhere.
TBitmap32 FontOf(FontSet set, const std::vector<TInk>& ink)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    TBitmap32 font(layout.Width, FontHeight);
    // The whole width is cleared, so any column that no run names is background. Runs are drawn
    // afterwards in list order, and a later run overwrites an earlier one where they overlap.
    font.Clear(GetColor(BackCode(set)));
    for (const TInk& run : ink)
        for (int i = 0; i < int(run.Codes.size()); ++i)
            for (int y = 0; y < FontHeight; ++y)
                font.SetPixel(run.First + i, y, GetColor(run.Codes[std::size_t(i)]));
    return font;
}

// A picture of whole columns, one code a column.
TBitmap32 PictureOf(const std::vector<int>& codes)
{
    // Width is one column per code and x starts at 0, so unlike FontOf the result carries no font
    // position. That is the form CopyGlyph's pictures are compared in.
    TBitmap32 picture(int(codes.size()), FontHeight);
    for (int x = 0; x < picture.Width(); ++x)
        for (int y = 0; y < FontHeight; ++y)
            picture.SetPixel(x, y, GetColor(codes[std::size_t(x)]));
    return picture;
}

// Builds the expected or starting map in the same form MapNow returns, so the two compare
// directly. Empty lists mean that the set has no map at all, which is different from a map holding
// no glyphs.
std::optional<TGlyphMap> MapOf(FontSet set, const std::vector<TGlyph>& glyphs, const std::vector<TKern>& kernings = {})
{
    if (glyphs.empty() && kernings.empty())
        return std::nullopt;
    // Glyphs go in before kernings, so each pair is added to a map that already has its letters.
    TGlyphMap map(set);
    for (const TGlyph& g : glyphs)
        map.SetGlyph(g);
    for (const TKern& k : kernings)
        map.SetKerning(k.First, k.Second, k.Amount);
    return map;
}

// Shared state is one temporary directory and one document per test; googletest builds a fresh
// fixture each time, so no history or map carries over between tests.
class LetterEditingTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so nothing tries to write a ROM
    // into a directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Opens a ROM whose fonts are blank but for the ink given, then gives
    // `set` the map (not as a step: the history starts empty).
    void Open(const std::vector<TInk>& mainInk, const std::vector<TInk>& yellowInk = {})
    {
        // The seed argument is fixed, so each run starts from the same image. The loop below then
        // overwrites every font pixel of every set, leaving no generated font content behind.
        std::vector<std::uint8_t> rom = MakeRom(ReleaseMK(), DefaultRomSize, 11);
        for (FontSet set : AllFontSets) {
            // Any set other than Main takes the yellow ink, and a default empty list leaves that
            // set blank.
            const TBitmap32 font = FontOf(set, set == FontSet::Main ? mainInk : yellowInk);
            // The ROM holds a code per pixel, so each colour is turned back into its code before
            // it is written. FontOf uses only palette colours, which keeps the dereference valid.
            for (int y = 0; y < FontHeight; ++y)
                for (int x = 0; x < font.Width(); ++x)
                    SetFontNibble(rom, ReleaseMK(), set, x, y, *GetColorHEX(font.Pixel(x, y)));
        }
        const QString path = dir.filePath(QStringLiteral("game.rom"));
        WriteBytes(path.toStdString(), rom);
        // A fatal assertion in a helper returns from the helper only. Callers therefore wrap Open
        // in ASSERT_NO_FATAL_FAILURE, which also stops the test itself.
        ASSERT_EQ(doc.OpenRom(path), TLoadOutcome::Loaded);
    }
    void GiveMap(const std::optional<TGlyphMap>& map)
    {
        if (!map)
            return;
        // SetMap goes through the undo history like an edit. Clearing the history straight after
        // makes the first edit under test step number 1, and leaves the stack in its clean state.
        doc.SetMap(map->Set(), *map, QStringLiteral("Load Glyph Map"));
        doc.History()->clear();
    }
    std::optional<TGlyphMap> MapNow(FontSet set) const
    {
        // Map returns a pointer, null when the set has no map. Returning a copy lets a test keep
        // the state from before an edit and compare it after the document's own map has changed.
        const TGlyphMap* map = doc.Map(set);
        return map ? std::optional(*map) : std::nullopt;
    }

    // Declared before doc, so it is destroyed after it: the folder with game.rom outlives the
    // document that opened it.
    QTemporaryDir dir;
    TDocument doc;
};

// ---- Insert Column and Delete Column --------------------------------------------

struct TColumnCase {
    const char* Name;
    FontSet Set;
    // True inserts, false deletes. Inserting at 21 with ink {20, {1, 3, 4}} keeps column 20,
    // leaves 21 as background and moves the old 21 and 22 to 22 and 23. Deleting at 21 instead
    // drops code 3 and pulls code 4 back to 21.
    bool Insert;
    // A font column, not a position in the view. Columns outside the editable range must not move:
    // in the insert at 386, ink goes from 386-387 to 387-388 while the ink at 389 stays put.
    int Column;
    std::vector<TInk> Before;
    std::vector<TGlyph> GlyphsBefore;
    std::vector<TKern> KernsBefore;
    // The After fields are read only for accepted edits. A refused row leaves them empty, and the
    // test compares with the state it saved before the edit instead.
    std::vector<TInk> After;
    // A glyph around the edited column changes width and advance together, as in 3 and 4 becoming
    // 4 and 5, while later glyphs only change column. A glyph left with no width is dropped along
    // with its kerning pairs.
    std::vector<TGlyph> GlyphsAfter;
    std::vector<TKern> KernsAfter;
    const char* Message;  // empty: refused, `Refusal` says with what
    // Has a default so that accepted rows can end at Message. An empty string selects the accepted
    // path, so a refused row needs a non-empty text here.
    const char* Refusal = "";
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TColumnCase. Failures then print the case name rather than the raw bytes of the struct.
void PrintTo(const TColumnCase& c, std::ostream* os) { *os << c.Name; }

class ColumnEditTest : public LetterEditingTest, public ::testing::WithParamInterface<TColumnCase> {};

TEST_P(ColumnEditTest, PixelsAndMapChangeTogetherAndOneUndoTakesBothBack)
{
    const TColumnCase& c = GetParam();
    // The case's ink goes to the edited set only and the other set stays blank, so the later
    // comparison can show that an edit does not reach across sets.
    ASSERT_NO_FATAL_FAILURE(Open(c.Set == FontSet::Main ? c.Before : std::vector<TInk>{},
                                 c.Set == FontSet::Yellow ? c.Before : std::vector<TInk>{}));
    GiveMap(MapOf(c.Set, c.GlyphsBefore, c.KernsBefore));
    // InsertColumn and DeleteColumn take no set argument and work on the active one, so the
    // selection has to come before the edit.
    doc.SelectFontSet(c.Set);
    const TBitmap32 pixelsBefore = doc.Pixels(c.Set);
    // Confirms that the font survived the trip through the ROM file. Without this, a loading error
    // would show up later as a wrong edit.
    ASSERT_TRUE(pixelsBefore == FontOf(c.Set, c.Before));
    const std::optional<TGlyphMap> mapBefore = MapNow(c.Set);
    const TBitmap32 otherBefore = doc.Pixels(c.Set == FontSet::Main ? FontSet::Yellow : FontSet::Main);

    const auto edit = [&] { return c.Insert ? doc.InsertColumn(c.Column) : doc.DeleteColumn(c.Column); };
    if (*c.Refusal) {
        try {
            edit();
            // FAIL records the failure and returns instead of throwing, so the catch below sees
            // only what the edit throws. An exception of another type passes through and fails the
            // test.
            FAIL() << "not refused";
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.Refusal);
        }
        // A refusal has to come before any change: pixels, map and history must all be as they
        // were, with no half-done edit left to undo.
        EXPECT_TRUE(doc.Pixels(c.Set) == pixelsBefore);
        EXPECT_EQ(MapNow(c.Set), mapBefore);
        EXPECT_EQ(doc.History()->count(), 0);
        return;
    }

    const TColumnEditResult result = edit();
    EXPECT_EQ(result.Message, c.Message);
    const TBitmap32 pixelsAfter = FontOf(c.Set, c.After);
    const std::optional<TGlyphMap> mapAfter = MapOf(c.Set, c.GlyphsAfter, c.KernsAfter);
    EXPECT_TRUE(doc.Pixels(c.Set) == pixelsAfter) << "pixels after the edit";
    EXPECT_EQ(MapNow(c.Set), mapAfter);
    EXPECT_TRUE(doc.Pixels(c.Set == FontSet::Main ? FontSet::Yellow : FontSet::Main) == otherBefore);
    // Exactly one step is what ties pixels and map together. With two steps, a single undo would
    // restore one of them and leave glyph columns pointing at the wrong ink.
    ASSERT_EQ(doc.History()->count(), 1);
    EXPECT_EQ(doc.History()->undoText(), c.Insert ? QStringLiteral("Insert Column") : QStringLiteral("Delete Column"));
    EXPECT_TRUE(doc.Modified());

    doc.Undo();
    EXPECT_TRUE(doc.Pixels(c.Set) == pixelsBefore) << "one undo puts the pixels back";
    EXPECT_EQ(MapNow(c.Set), mapBefore) << "the same undo puts the map back";
    // Undoing the only step returns the document to its unmodified state, so Modified follows the
    // history rather than staying set after the first edit.
    EXPECT_FALSE(doc.Modified());
    doc.Redo();
    EXPECT_TRUE(doc.Pixels(c.Set) == pixelsAfter);
    EXPECT_EQ(MapNow(c.Set), mapAfter);
}

// Main's editable columns are 7-388, Yellow's 7-365.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnEditTest,
    ::testing::Values(
        TColumnCase{"InsertInsideAGlyphWidensIt", FontSet::Main, true, 21,
                    {{20, {1, 3, 4}}, {24, {6}}}, {{U'a', 20, 3, 4, 0}, {U'b', 24, 1, 2, 0}}, {{U'a', U'b', -1}},
                    {{20, {1}}, {22, {3, 4}}, {25, {6}}}, {{U'a', 20, 4, 5, 0}, {U'b', 25, 1, 2, 0}}, {{U'a', U'b', -1}},
                    "Inserted column 21 into 'a', now 4 wide."},
        TColumnCase{"InsertBetweenGlyphsMovesOnlyTheLaterOnes", FontSet::Main, true, 23,
                    {{20, {1, 3, 4}}, {24, {6}}}, {{U'a', 20, 3, 4, 0}, {U'b', 24, 1, 2, 0}}, {},
                    {{20, {1, 3, 4}}, {25, {6}}}, {{U'a', 20, 3, 4, 0}, {U'b', 25, 1, 2, 0}}, {},
                    "Inserted column 23."},
        TColumnCase{"InsertAtTheFirstEditableColumnMovesAGlyphStartingThere", FontSet::Main, true, 7,
                    {{7, {1, 3}}, {2, {5}}}, {{U'a', 7, 2, 3, 0}}, {},
                    {{8, {1, 3}}, {2, {5}}}, {{U'a', 8, 2, 3, 0}}, {},
                    "Inserted column 7."},
        TColumnCase{"InsertPushesAGlyphOntoTheLastEditableColumn", FontSet::Main, true, 386,
                    {{386, {9, 10}}, {389, {4}}}, {{U'z', 386, 2, 3, 0}}, {},
                    {{387, {9, 10}}, {389, {4}}}, {{U'z', 387, 2, 3, 0}}, {},
                    "Inserted column 386."},
        TColumnCase{"InsertIsRefusedWhenTheLastEditableColumnHasInk", FontSet::Main, true, 100,
                    {{100, {1}}, {387, {9, 10}}}, {{U'z', 387, 2, 3, 0}}, {}, {}, {}, {}, "",
                    "Column 388 'z' is not empty: inserting a column at 100 would push it past the last editable "
                    "column of Main."},
        TColumnCase{"InsertOutsideTheEditableColumnsIsRefused", FontSet::Main, true, 389,
                    {{20, {1}}}, {}, {}, {}, {}, {}, "",
                    "Column 389 is outside the editable columns of Main (7 to 388)."},
        TColumnCase{"DeleteInsideAGlyphNarrowsIt", FontSet::Main, false, 21,
                    {{20, {1, 3, 4}}, {24, {6}}}, {{U'a', 20, 3, 4, 0}, {U'b', 24, 1, 2, 0}}, {},
                    {{20, {1, 4}}, {23, {6}}}, {{U'a', 20, 2, 3, 0}, {U'b', 23, 1, 2, 0}}, {},
                    "Deleted column 21 of 'a', now 2 wide."},
        TColumnCase{"DeleteAOneWideGlyphRemovesItAndItsKerning", FontSet::Main, false, 24,
                    {{20, {1, 3, 4}}, {24, {6}}, {26, {7, 8}}},
                    {{U'a', 20, 3, 4, 0}, {U'b', 24, 1, 2, 0}, {U'c', 26, 2, 3, 0}}, {{U'a', U'b', -1}, {U'a', U'c', 1}},
                    {{20, {1, 3, 4}}, {25, {7, 8}}}, {{U'a', 20, 3, 4, 0}, {U'c', 25, 2, 3, 0}}, {{U'a', U'c', 1}},
                    "Deleted column 24. Removed from the map, no column left: 'b'."},
        TColumnCase{"DeleteAtTheLastEditableColumnLeavesTheColumnsPastIt", FontSet::Main, false, 388,
                    {{387, {9, 10, 4}}}, {{U'z', 387, 2, 3, 0}}, {},
                    {{387, {9}}, {389, {4}}}, {{U'z', 387, 1, 2, 0}}, {},
                    "Deleted column 388 of 'z', now 1 wide."},
        TColumnCase{"DeleteAtTheFirstEditableColumnWithoutAMap", FontSet::Main, false, 7,
                    {{5, {2, 1, 3, 4}}}, {}, {},
                    {{5, {2, 1, 4}}}, {}, {},
                    "Deleted column 7."},
        TColumnCase{"YellowHasItsOwnLastColumnAndBackground", FontSet::Yellow, true, 50,
                    {{50, {1, 3}}, {364, {6}}, {366, {7}}}, {{U'y', 50, 2, 3, 0}, {U'q', 364, 1, 2, 0}}, {},
                    {{51, {1, 3}}, {365, {6}}, {366, {7}}}, {{U'y', 51, 2, 3, 0}, {U'q', 365, 1, 2, 0}}, {},
                    "Inserted column 50."}),
    [](const ::testing::TestParamInfo<TColumnCase>& info) { return std::string(info.param.Name); });

TEST_F(LetterEditingTest, ColumnStepsBringBackTheSceneTheyWereMadeIn)
{
    ASSERT_NO_FATAL_FAILURE(Open({{100, {1, 3}}}));
    doc.SetItalic(true);
    // Scrolled after switching to italic, so that 90 is a position in the view mode the step is
    // made in.
    doc.ScrollTo(90);
    const TBitmap32 before = doc.Pixels(FontSet::Main);
    doc.InsertColumn(100);
    const TBitmap32 after = doc.Pixels(FontSet::Main);
    // Mode and set are both changed after the edit, so the checks below pass only if Undo itself
    // brings back Main, italic and position 90.
    doc.SetItalic(false);
    doc.SelectFontSet(FontSet::Yellow);

    doc.Undo();
    EXPECT_EQ(doc.ActiveFontSet(), FontSet::Main);
    EXPECT_TRUE(doc.ItalicMode());
    EXPECT_EQ(doc.CurPos(), 90);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == before);
    // Leaves Main again before Redo, because redoing must return to the step's set just as undoing
    // does.
    doc.SelectFontSet(FontSet::Yellow);
    doc.Redo();
    EXPECT_EQ(doc.ActiveFontSet(), FontSet::Main);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == after);
}

TEST_F(LetterEditingTest, ADeleteThatMovesNothingIsNoStep)
{
    ASSERT_NO_FATAL_FAILURE(Open({{20, {1}}}));
    // Pulling background over background leaves every pixel equal, and there is no map to change.
    // The message is still returned, but no step is added, so the user never meets an undo that
    // does nothing visible.
    const TColumnEditResult result = doc.DeleteColumn(300);   // background from 21 to the end
    EXPECT_EQ(result.Message, "Deleted column 300.");
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
}

// ---- Map the Glyph at the Pointer ---------------------------------------------------

TEST_F(LetterEditingTest, MapGlyphOnASetWithoutAMapMakesOneInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Open({{213, {1, 3, 4, 1, 6}}}));
    ASSERT_EQ(doc.Map(FontSet::Main), nullptr);
    // Column 215 is in the middle of the ink, so the run has to be followed both ways: left to 213
    // and right to 217, which is 5 columns.
    EXPECT_EQ(doc.MapGlyphRun(FontSet::Main, 215), (TColumnRun{213, 5}));

    doc.MapGlyph(FontSet::Main, 215, U'\u00E9');
    ASSERT_NE(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Main)->GlyphCount(), 1);
    EXPECT_EQ(*doc.Map(FontSet::Main)->Find(U'\u00E9'), (TGlyph{U'\u00E9', 213, 5, 6, 0}));   // advance 5 + 1
    ASSERT_EQ(doc.History()->count(), 1);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Map Glyph '\u00E9'"));

    doc.Undo();
    // Undo goes back to having no map, not to an empty one, because the same step created the map
    // and added the glyph.
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
}

TEST_F(LetterEditingTest, MapGlyphOverMappedGlyphsReplacesThemWithTheMapsUsualGap)
{
    // a and b overlap the run 20-24; c keeps its place; the usual gap is 2.
    ASSERT_NO_FATAL_FAILURE(Open({{20, {1, 3, 4, 1, 6}}, {30, {1, 1}}}));
    // Gaps are advance minus width: a 4-2, b 5-3 and c 4-2 all give 2, while e gives 0. The most
    // common gap is 2, so the new 5-wide glyph gets advance 7.
    GiveMap(MapOf(FontSet::Main, {{U'a', 20, 2, 4, 0}, {U'b', 22, 3, 5, 0}, {U'c', 30, 2, 4, 0}, {U'e', 40, 1, 1, 0}},
                  {{U'a', U'c', -1}, {U'e', U'c', 2}}));

    const TMapGlyphPlan plan = doc.PlanMapGlyph(FontSet::Main, 20, U'e');
    // Glyph e is listed although column 40 is far from the run, because a character has one place
    // in the map and mapping it again moves it.
    EXPECT_EQ(ReplacedGlyphsText(plan), "Replaces 'a' (columns 20-21), 'b' (columns 22-24) and 'e' (column 40).");
    doc.MapGlyph(FontSet::Main, 20, U'e');
    // The pair a-c goes away with a. The pair e-c stays, since it is keyed by characters and e is
    // still mapped, only at another column.
    EXPECT_EQ(MapNow(FontSet::Main), MapOf(FontSet::Main, {{U'e', 20, 5, 7, 0}, {U'c', 30, 2, 4, 0}}, {{U'e', U'c', 2}}));
    EXPECT_EQ(doc.History()->count(), 1);
}

TEST_F(LetterEditingTest, MapGlyphOnAnEmptyColumnIsRefusedAndAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open({{20, {1}}}));
    // Each lambda has its own type, so both are wrapped in std::function to share one list.
    // ADD_FAILURE rather than FAIL lets the second attempt run even if the first is not refused.
    for (const auto& attempt : {std::function<void()>([&] { doc.MapGlyphRun(FontSet::Main, 213); }),
                                std::function<void()>([&] { doc.MapGlyph(FontSet::Main, 213, U'x'); })}) {
        try {
            attempt();
            ADD_FAILURE() << "not refused";
        } catch (const EInputError& e) {
            EXPECT_EQ(std::string(e.what()), "Column 213 is empty.");
        }
    }
    EXPECT_EQ(doc.Map(FontSet::Main), nullptr);
    EXPECT_EQ(doc.History()->count(), 0);
}

// ---- Detect of unmapped columns and kerning ------------------------------------------

TEST_F(LetterEditingTest, DetectUnmappedAppendsOnlyNewGlyphsAsOneStep)
{
    // Four ink runs: 7-8, 10, 12-14 and 20. The map given next covers the first and third, leaving
    // 10 and 20 to be detected.
    ASSERT_NO_FATAL_FAILURE(Open({{7, {1, 1}}, {10, {3}}, {12, {4, 4, 4}}, {20, {6}}}));
    GiveMap(MapOf(FontSet::Main, {{U'A', 7, 2, 3, 0}, {U'C', 12, 3, 4, 0}}));

    const TDetectUnmappedResult result = doc.DetectUnmappedGlyphs(FontSet::Main, U"ABCDE", {});
    // A and C are taken out of the typed text first, leaving B, D and E, so Given is 3. The two
    // free runs take letters in order, B at 10 and D at 20, so Found is 2 and E gets no glyph.
    EXPECT_EQ(result.AlreadyMapped, U"AC");
    EXPECT_EQ(result.Found, 2);
    EXPECT_EQ(result.Given, 3);
    EXPECT_EQ(MapNow(FontSet::Main), MapOf(FontSet::Main, {{U'A', 7, 2, 3, 0}, {U'B', 10, 1, 2, 0}, {U'C', 12, 3, 4, 0},
                                                          {U'D', 20, 1, 2, 0}}));
    ASSERT_EQ(doc.History()->count(), 1);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Detect Glyphs"));
    doc.Undo();
    EXPECT_EQ(doc.Map(FontSet::Main)->GlyphCount(), 2);
}

TEST_F(LetterEditingTest, KerningEditsAreMapStepsAndRefusalsChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open({}));
    // An amount of 0 means removing the pair, which is why a missing pair also reads back as 0
    // further down.
    doc.SetKerningPair(FontSet::Yellow, U'A', U'V', 0);   // nothing to remove: no map is made for it
    EXPECT_EQ(doc.Map(FontSet::Yellow), nullptr);
    EXPECT_EQ(doc.History()->count(), 0);
    doc.SetKerningPair(FontSet::Yellow, U'A', U'V', -2);   // no map yet: one is made
    ASSERT_NE(doc.Map(FontSet::Yellow), nullptr);
    EXPECT_EQ(doc.Map(FontSet::Yellow)->Kerning(U'A', U'V'), -2);
    doc.SetKerningPair(FontSet::Yellow, U'T', U'o', 3);
    // The last argument names the pair being edited. Old and new key change in one step: A-V
    // disappears and A-W takes its place, which is why the count below is 3 and not 4.
    doc.SetKerningPair(FontSet::Yellow, U'A', U'W', -1, TGlyphMap::TPair{U'A', U'V'});   // the pair's second changes
    EXPECT_EQ(doc.Map(FontSet::Yellow)->Kernings(),
              (std::map<TGlyphMap::TPair, int>{{{U'A', U'W'}, -1}, {{U'T', U'o'}, 3}}));
    EXPECT_EQ(doc.History()->count(), 3);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Edit Kerning"));

    const std::optional<TGlyphMap> before = MapNow(FontSet::Yellow);
    // Renaming A-W to T-o would land on a pair that already exists. It is refused rather than
    // silently overwriting the amount 3.
    EXPECT_THROW(doc.SetKerningPair(FontSet::Yellow, U'T', U'o', 1, TGlyphMap::TPair{U'A', U'W'}), EInputError);
    EXPECT_THROW(doc.SetKerningPair(FontSet::Yellow, U'T', U'o', MaxKerningAmount + 1), EInputError);
    EXPECT_EQ(MapNow(FontSet::Yellow), before);
    EXPECT_EQ(doc.History()->count(), 3);

    doc.RemoveKerningPair(FontSet::Yellow, U'T', U'o');
    EXPECT_EQ(doc.Map(FontSet::Yellow)->Kerning(U'T', U'o'), 0);
    // The count of 4 is the three edits plus the first removal; repeating the removal adds
    // nothing, so the single Undo below brings T-o back with 3.
    doc.RemoveKerningPair(FontSet::Yellow, U'T', U'o');   // gone already: no step
    EXPECT_EQ(doc.History()->count(), 4);
    doc.Undo();
    EXPECT_EQ(doc.Map(FontSet::Yellow)->Kerning(U'T', U'o'), 3);
}

// ---- Copy Glyph and Paste at a font column ---------------------------------------------

TEST_F(LetterEditingTest, CopyGlyphTakesTheMappedColumnsElseTheInkRun)
{
    ASSERT_NO_FATAL_FAILURE(Open({{30, {1, 3, 4, 6}}}));
    EXPECT_TRUE(doc.CopyGlyph(31) == PictureOf({1, 3, 4, 6})) << "the ink run 30-33";
    // The map covers only part of the run 30-33, so the two sources give different pictures and
    // the test can tell that the mapped columns win.
    GiveMap(MapOf(FontSet::Main, {{U'x', 31, 2, 3, 0}}));
    EXPECT_TRUE(doc.CopyGlyph(32) == PictureOf({3, 4})) << "the mapped glyph 31-32";
    // Column 100 has neither a mapped glyph nor ink, so there is nothing to copy and the call
    // throws instead of returning an empty picture.
    EXPECT_THROW(doc.CopyGlyph(100), EInputError);
}

TEST_F(LetterEditingTest, PasteAtAColumnIsOneStepInUprightColumnsCutAtTheLastEditableColumn)
{
    ASSERT_NO_FATAL_FAILURE(Open({{386, {1, 1, 1, 1, 1, 1}}}));   // 386-391: past 388 too
    doc.SetItalic(true);   // the view does not matter: the paste is in font columns
    // 4 x 8: a transparent pixel at (1, 2) and a row 7 that is cut off.
    TBitmap32 picture(4, 8);
    picture.Clear(GetColor(6));
    // Only the alpha byte is cleared; the colour bits keep code 3. If alpha were ignored, the
    // pixel would show up as ink 3 instead of leaving the old code 1.
    picture.SetPixel(1, 2, GetColor(3) & 0x00FFFFFFu);
    const TBitmap32 before = doc.Pixels(FontSet::Main);

    ASSERT_TRUE(doc.PasteAt(picture, 386));
    TBitmap32 expected = before;
    // Picture column x lands at 386 + x, so column 3 would fall on 389 and is dropped. Rows 0 to 6
    // fit and row 7 has no place. The transparent pixel (1, 2) maps to column 387, row 2, which
    // keeps its earlier ink.
    for (int y = 0; y < FontHeight; ++y)
        for (int x = 386; x <= 388; ++x)   // 389 is past the last editable column
            if (!(x == 387 && y == 2))
                expected.SetPixel(x, y, GetColor(6));
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == expected);
    ASSERT_EQ(doc.History()->count(), 1);
    EXPECT_EQ(doc.History()->undoText(), QStringLiteral("Paste"));
    doc.Undo();
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == before);

    // Column 6 is just left of the first editable column, so the paste is refused with an
    // exception. An oversized picture is reported differently, by returning false.
    EXPECT_THROW(doc.PasteAt(picture, 6), EInputError);
    TBitmap32 huge(TDocument::MaxPasteSide + 1, 1);
    EXPECT_FALSE(doc.PasteAt(huge, 100));
    EXPECT_EQ(doc.History()->count(), 1);

    // After Close ROM the sets still hold their pixels, but nothing pastes.
    doc.CloseRom();
    const TBitmap32 closed = doc.Pixels(FontSet::Main);
    // The result is true although nothing is written: false is the answer for a picture that is
    // too large, not for a document with no ROM open.
    EXPECT_TRUE(doc.PasteAt(picture, 386));
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == closed);
    EXPECT_EQ(doc.History()->count(), 0);
    EXPECT_FALSE(doc.Modified());
}

TEST_F(LetterEditingTest, ACopiedGlyphPastedElsewhereIsTheSameGlyph)
{
    ASSERT_NO_FATAL_FAILURE(Open({{40, {1, 3, 4}}}));
    // Goes through QImage as a real clipboard would, so the colours must survive conversion both
    // ways. Copying from 41 yields the whole run 40-42, so its first column lands exactly on 200.
    const QImage clipboard = ToQImage(doc.CopyGlyph(41));
    ASSERT_EQ(doc.PasteImageAt(clipboard, 200), TDocument::TPasteOutcome::Pasted);
    EXPECT_TRUE(doc.Pixels(FontSet::Main) == FontOf(FontSet::Main, {{40, {1, 3, 4}}, {200, {1, 3, 4}}}));
    // A null QImage is what an absent clipboard picture looks like, and it gets its own outcome
    // rather than an exception.
    EXPECT_EQ(doc.PasteImageAt(QImage(), 200), TDocument::TPasteOutcome::NoPicture);
}

// ---- Go to Column ---------------------------------------------------------------------

TEST_F(LetterEditingTest, ScrollToFontColumnPutsTheColumnAtTheLeftEdgeClamped)
{
    ASSERT_NO_FATAL_FAILURE(Open({}));
    struct TCase {
        bool Italic;
        int Column, CurPos;
    };
    // Upright: strip column = font column - 7 (largest position 382 - 10);
    // italic: the top row's strip column, font column - 7 + 2 (up to 373).
    for (const TCase& c : {TCase{false, 213, 206}, TCase{false, 7, 0}, TCase{false, 3, 0}, TCase{false, 391, 372},
                           TCase{true, 213, 208}, TCase{true, 5, 0}, TCase{true, 388, 373}}) {
        // Mode first, then scroll: both the column offset and the largest position depend on
        // italic. Upright 391 gives 384, cut to 372; italic 388 gives 383, cut to 373; upright 3
        // gives -4, raised to 0.
        doc.SetItalic(c.Italic);
        doc.ScrollToFontColumn(c.Column);
        EXPECT_EQ(doc.CurPos(), c.CurPos) << "italic " << c.Italic << ", column " << c.Column;
        // Away from both limits, the cell at the top left must map back to the requested column.
        // At a limit the position may have been clamped, so the cell can show a different column
        // and the check is skipped.
        if (c.CurPos > 0 && c.CurPos < doc.CurPosMax()) {
            EXPECT_EQ(doc.FontColumnOfCell(0, 0), c.Column);
        }
    }
}

} // namespace
