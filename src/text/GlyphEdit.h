// Letter-level editing rules over one set's pixels and its glyph map: the ink
// run under a column, mapping a glyph where it is painted, inserting and
// deleting a column with the map following, detecting only what is not yet
// mapped, kerning pairs, and the column texts the window shows and reads.
// No widgets and no history: the document makes each edit one step.
//
// Coordinates: font columns of the set, counted from 0 at the left of its
// bitmap (as every message and quillfont count). The editable columns are
// FirstEditable .. FirstEditable + EditableWidth - 1 (Main 7-388, Yellow
// 7-365); nothing here changes a pixel outside them. A column is background
// when all 7 of its pixels have the set's background colour (Main code F,
// Yellow code C; red, green and blue compared, alpha plays no part, as in
// detection). A glyph covers columns X .. X + Width - 1; a glyph of width 0
// (a space) covers none.
//
// `pixels` is always the set's whole font bitmap (FontSetLayout(set).Width
// x 7); another size throws EInternalError, as does a map of another set.
// A refusal throws EInputError with the sentence the user sees and changes
// nothing. A map passed as a pointer may be null: the set has no map.
#pragma once

#include "Detect.h"
#include "GlyphMap.h"

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of font columns First .. First + Width - 1 (Width >= 1).
struct TColumnRun {
    int First = 0;
    int Width = 0;
    int Last() const { return First + Width - 1; }
    friend bool operator==(const TColumnRun&, const TColumnRun&) = default;
};

// "Columns 213-217 (5 wide)", or "Column 213 (1 wide)".
std::string ColumnRunText(const TColumnRun& run);

// How a glyph is named in messages: its character in single quotes ('é',
// ' '), or U+XXXX (at least 4 hex digits) for a control character or a
// value that is not a scalar value.
std::string GlyphName(char32_t id);

// True when all 7 pixels of `column` (0 .. set width - 1) are background.
bool IsBackgroundColumn(const TBitmap32& pixels, FontSet set, int column);

// Refuses a column outside the set's editable columns with the sentence
// every edit here uses ("Column 3 is outside the editable columns of Main
// (7 to 388).").
void RequireEditableColumn(FontSet set, int column);

// The maximal run of editable columns that are not background and contains
// `column`; none when `column` is background or not editable.
std::optional<TColumnRun> InkRunAt(const TBitmap32& pixels, FontSet set, int column);

// The most common XAdvance - Width among the map's glyphs of width > 0 (of
// values equally common, the smaller); 1 for a map without such glyphs. May
// be negative when the map's glyphs overlap their neighbours.
int UsualGap(const TGlyphMap& map);

// The glyphs of width > 0 sharing at least one column with First .. First +
// width - 1, ordered by X, then by id. None for width <= 0.
std::vector<TGlyph> GlyphsOverlapping(const TGlyphMap& map, int first, int width);

// The glyph whose columns contain `column`: of several, the one with the
// smallest X (then the smallest id); nullptr when none does. The pointer is
// into `map`.
const TGlyph* GlyphAtColumn(const TGlyphMap& map, int column);

// What Copy Glyph takes at `column`: the columns of the mapped glyph there
// (GlyphAtColumn), or else the ink run there (InkRunAt); none when neither.
std::optional<TColumnRun> GlyphColumnsAt(const TBitmap32& pixels, FontSet set, const TGlyphMap* map, int column);

// ---- Map the glyph at the pointer ----

struct TMapGlyphPlan {
    FontSet Set = FontSet::Main;
    TColumnRun Run;                // the ink run at the column
    TGlyph Glyph;                  // {character, Run.First, Run.Width, width + usual gap (>= 0), 0}
    // The glyphs the new one replaces: the glyph of the same character and
    // every glyph overlapping the run, each once, ordered by X, then by id.
    std::vector<TGlyph> Replaced;
};

// Plans mapping the ink run at `column` to `character`. The usual gap is the
// map's (UsualGap), 1 without a map. Refused: a column that is not editable
// ("Column 3 is outside the editable columns of Main (7 to 388)."), a
// background column ("Column 213 is empty."), a character that is not a
// Unicode scalar value.
TMapGlyphPlan MapGlyphAt(const TBitmap32& pixels, FontSet set, const TGlyphMap* map, int column, char32_t character);

// "Replaces 'e' (columns 213-217) and 'f' (column 218)." naming
// plan.Replaced in order; empty when it replaces nothing.
std::string ReplacedGlyphsText(const TMapGlyphPlan& plan);

// The map after the plan: `map` (a new map of plan.Set with the default line
// height when null) without the glyph of the plan's character and without
// every glyph now overlapping the run (with their kernings: RemoveGlyph;
// the kernings of the plan's own character stay), and with plan.Glyph. Made
// for the map the plan was made against; a changed map gets the same rule.
TGlyphMap ApplyMapGlyphPlan(const TGlyphMap* map, const TMapGlyphPlan& plan);

// ---- Insert Column and Delete Column ----
//
// Insert at column c (editable): columns c .. E - 1 (E the last editable
// column) move one to the right and column c becomes background; refused
// when column E is not background: "Column 388 'z' is not empty: inserting a
// column at 213 would push it past the last editable column of Main." (the
// glyph named when mapped). Delete at column c (editable): columns c + 1 ..
// E move one to the left and column E becomes background; never refused.
// Either is refused for a column that is not editable, as MapGlyphAt says.
//
// The map follows the pixels, glyph by glyph, through its two edges: a
// glyph's first column X and its end X + Width (one past its last column).
//   Insert: X moves one right when c <= X <= E; the end moves one right
//     when c < X + Width <= E. So a glyph that strictly contains c (X < c)
//     grows by one, a glyph starting at c moves right whole (the new column
//     is a gap before it), a glyph ending before c stays, and a glyph
//     reaching to E or beyond keeps its end (column E's background fell off).
//   Delete: X moves one left when c < X <= E; the end moves one left when
//     c < X + Width <= E + 1. So a glyph that contains c shrinks by one (a
//     glyph starting at c keeps X: its second column comes to c), a glyph
//     after c moves left, a glyph ending before c stays, and a glyph
//     reaching past E keeps its end there.
//   A glyph's XAdvance changes by as much as its width (not below 0); its
//   XOffset and id stay. A glyph left 0 columns wide is removed with its
//   kernings: Delete at the column of a 1-wide glyph, or Insert where a
//   1-wide glyph maps the (background) column E itself. Glyphs of width 0
//   (spaces) move with their X as above and are never removed. Columns and
//   glyph edges outside the editable columns never move.

struct TColumnEditResult {
    std::vector<TGlyph> Removed;   // glyphs left 0 wide, as they were before
    // "Inserted column 213.", "Inserted column 213 into 'é', now 6 wide.",
    // "Deleted column 213 of 'é', now 4 wide.", followed, when glyphs were
    // removed, by " Removed from the map, no column left: 'i'."
    std::string Message;
};

// Both change `pixels` and `*map` (when not null) in place, or neither.
TColumnEditResult InsertColumn(TBitmap32& pixels, FontSet set, TGlyphMap* map, int column);
TColumnEditResult DeleteColumn(TBitmap32& pixels, FontSet set, TGlyphMap* map, int column);

// ---- Detect only what is not mapped ----

struct TDetectUnmappedResult : TDetectResult {
    // Map: the given map (a new one with options.LineHeight when none) with
    // the first min(Found, Given) glyphs found appended. Found counts the
    // runs (by gaps) or whole cells (by cells) in columns no glyph of width
    // > 0 covers; Given the characters that take glyphs; Mismatch as
    // DetectGlyphMap says.
    std::vector<TGlyph> Added;   // the glyphs appended, in strip order
    // Typed characters the map already has, each once in typed order: left
    // out of Given and out of the map's changes, so the characters remembered from a whole-strip
    // detection can be typed again with only the new ones added.
    std::u32string AlreadyMapped;
};

// Detection (DetectGlyphMap, same options and refusals) over only the
// columns no mapped glyph of width > 0 covers: by gaps, a run is cut where
// a mapped glyph begins or ends; by cells, a cell with a mapped column is
// left out. The i-th found glyph in strip order takes the i-th character
// not in the map. Without a map it is exactly DetectGlyphMap (the space
// included); with one, no space is added.
TDetectUnmappedResult DetectUnmapped(const TBitmap32& pixels, FontSet set, const TGlyphMap* map,
                                     const std::u32string& characters, const TDetectOptions& options = {});

// ---- Kerning pairs ----

// The bounds of an amount, MinKerningAmount .. MaxKerningAmount, are the
// glyph map's (GlyphMap.h): one bound for the reader and the editor.

// Sets the pen's move between `first` and `second` (drawn in that order);
// 0 removes the pair. Refused: an amount outside MinKerningAmount ..
// MaxKerningAmount, a character that is not a Unicode scalar value. A pair
// may name characters the map has no glyph for.
void SetKerningPair(TGlyphMap& map, char32_t first, char32_t second, int amount);
// Removes the pair; false when the map had none.
bool RemoveKerningPair(TGlyphMap& map, char32_t first, char32_t second);

// ---- Go to Column and the column label ----

// The font column a Go to Column text names. Leading and trailing spaces
// aside, an optionally signed decimal number is a font column of the set
// (0 .. width - 1; else "Column 999 is outside Main (0 to 391)."); any
// other text of one character (after Unicode composition, so a typed "é" is
// one character either way), or one character in single quotes ('7', to
// reach the glyph of a digit), is that character's glyph in the map: its X.
// Refused: empty text ("Type a font column or a character."), more than
// one character, a character the map lacks ("'é' is not in the glyph map of
// Main.") or no map ("Main has no glyph map: type a font column.").
// `text` is UTF-8; invalid UTF-8 is refused too.
int ParseGoToColumn(std::string_view text, FontSet set, const TGlyphMap* map);

// The character a user typed for a glyph (Map the Glyph's field, a cell of
// the Glyph Map window's tables): one character after Unicode composition
// (form C, so a typed "é" is one character either way), or U+ and its code
// in hex; none for anything else or a value that is not a Unicode scalar
// value.
std::optional<char32_t> ParseTypedCharacter(const QString& typed);

// The column label for the font column under the pointer: "Column 213 'é'"
// with the glyph there (GlyphAtColumn), or "Column 213".
std::string GlyphColumnLabel(FontSet set, const TGlyphMap* map, int column);
