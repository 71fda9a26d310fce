/*
 * Edits a set's pixels and glyph map together, and translates between font columns and the texts a
 * user reads or types. The entry points check the bitmap size, the map's set and the column before
 * they change anything, so a refusal leaves the caller's data as it was. InsertColumn and
 * DeleteColumn share EditColumn, which moves pixels and glyph edges by the same rule. Mapping
 * takes two steps: MapGlyphAt only computes a plan, and ApplyMapGlyphPlan returns a new map from
 * it. DetectUnmapped reuses whole-strip detection on a copy of the pixels in which the mapped
 * columns are blanked.
 */
#include "GlyphEdit.h"

#include "TextRender.h"
#include "fontdata/Errors.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace {

// The last editable column: E.
int LastEditable(const TFontSetLayout& layout) { return layout.FirstEditable + layout.EditableWidth - 1; }

bool IsEditable(const TFontSetLayout& layout, int column)
{
    return column >= layout.FirstEditable && column <= LastEditable(layout);
}

// Throws EInternalError, not EInputError: a bitmap of the wrong size is a caller's mistake, not
// something the user typed. Some callers use it for this check alone and ignore the layout
// returned.
const TFontSetLayout& CheckedLayout(const TBitmap32& pixels, FontSet set)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    if (pixels.Width() != layout.Width || pixels.Height() != FontHeight)
        throw EInternalError("The pixels given for a glyph edit are not the " + std::string(layout.Name) + " set's");
    return layout;
}

// A null map passes, since a set may have none; callers still have to test for null before they
// use it.
void CheckMapSet(const TGlyphMap* map, FontSet set)
{
    if (map && map->Set() != set)
        throw EInternalError("The glyph map given is not the " + std::string(FontSetLayout(set).Name) + " set's");
}

void RequireEditable(const TFontSetLayout& layout, int column)
{
    if (!IsEditable(layout, column))
        throw EInputError("Column " + std::to_string(column) + " is outside the editable columns of " +
                          layout.Name + " (" + std::to_string(layout.FirstEditable) + " to " +
                          std::to_string(LastEditable(layout)) + ").");
}


// Strip order. The id decides between glyphs that start at the same column, so lists and messages
// come out in the same order each time.
bool ByXThenId(const TGlyph& a, const TGlyph& b) { return a.X != b.X ? a.X < b.X : a.Id < b.Id; }

// "'é' (columns 213-217)" / "'i' (column 40)".
std::string GlyphWithColumns(const TGlyph& glyph)
{
    std::string text = GlyphName(glyph.Id) + " (";
    if (glyph.Width == 1)
        text += "column " + std::to_string(glyph.X);
    else if (glyph.Width == 0)
        text += "no column";
    else
        text += "columns " + std::to_string(glyph.X) + '-' + std::to_string(glyph.X + glyph.Width - 1);
    return text + ')';
}

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is joined with "and", all between with a comma. For two items, i = 1 is
        // already the last, which gives "a and b" without a comma.
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// Copies every row's pixel from column `from` to column `to`.
void CopyColumn(TBitmap32& pixels, int from, int to)
{
    for (int y = 0; y < FontHeight; ++y)
        pixels.SetPixel(to, y, pixels.Pixel(from, y));
}

void ClearColumn(TBitmap32& pixels, int column, TColor32 back)
{
    for (int y = 0; y < FontHeight; ++y)
        pixels.SetPixel(column, y, back);
}

// Selects the direction in EditColumn and ShiftedGlyph, so that both edits share one set of checks
// and one way of updating the map.
enum class TColumnEdit { Insert, Delete };

// The glyph after inserting or deleting column c (see GlyphEdit.h), its
// width possibly 0.
TGlyph ShiftedGlyph(TGlyph glyph, TColumnEdit edit, int c, int last)
{
    // Both edges are compared as they were before the edit, and end is one past the last column.
    // Take a glyph at X 8, width 5, so end 13. Inserting at 10 moves only the end, to 14: width 6.
    // Inserting at 8 moves both edges: X 9, width 5. Deleting 8 moves only the end, to 12: width
    // 4. Deleting 7 moves both: X 7, width 5.
    const int start = glyph.X;
    const int end = glyph.X + glyph.Width;
    int newStart = start;
    int newEnd = end;
    if (edit == TColumnEdit::Insert) {
        if (c <= start && start <= last)
            ++newStart;
        // A glyph whose last column is E has its end at E + 1, so its end stays on an insert while
        // its start may move. A 1-wide glyph on E therefore comes out 0 wide.
        if (c < end && end <= last)
            ++newEnd;
    } else {
        if (c < start && start <= last)
            --newStart;
        // The limit is one higher than for an insert because a glyph ending on column E has its
        // end at E + 1, and its last column does move left to E - 1.
        if (c < end && end <= last + 1)
            --newEnd;
    }
    glyph.X = newStart;
    if (glyph.Width == 0)
        return glyph;   // a space covers no column: it moves with its X alone
    const int newWidth = newEnd - newStart;
    // The advance changes by the difference in width, which keeps the gap after the glyph: width 5
    // with advance 6 becomes width 6 with advance 7. This must run before Width is overwritten, as
    // it needs the old value.
    glyph.XAdvance = std::max(0, glyph.XAdvance + newWidth - glyph.Width);
    glyph.Width = newWidth;
    return glyph;
}

// Works in a fixed order: check, build the new map, move the pixels, store the map, write the
// message. The steps that can refuse the edit come before the first pixel is written.
TColumnEditResult EditColumn(TBitmap32& pixels, FontSet set, TGlyphMap* map, int column, TColumnEdit edit)
{
    const TFontSetLayout& layout = CheckedLayout(pixels, set);
    CheckMapSet(map, set);
    RequireEditable(layout, column);
    const int last = LastEditable(layout);

    // The glyph the column is in, as it was, for the message.
    const TGlyph* at = map ? GlyphAtColumn(*map, column) : nullptr;
    const bool inGlyph = at != nullptr;
    // A copy, because the glyph `at` points to belongs to the map that is replaced below, while
    // the message still needs the old X, width and id.
    const TGlyph container = at ? *at : TGlyph{};

    // An insert overwrites column E with its left neighbour, so paint there would be lost. A
    // delete loses only the column it was asked to remove and needs no such test.
    if (edit == TColumnEdit::Insert && !IsBackgroundColumn(pixels, set, last)) {
        std::string name = "Column " + std::to_string(last);
        if (const TGlyph* glyph = map ? GlyphAtColumn(*map, last) : nullptr)
            name += ' ' + GlyphName(glyph->Id);
        throw EInputError(name + " is not empty: inserting a column at " + std::to_string(column) +
                          " would push it past the last editable column of " + layout.Name + '.');
    }

    // The new map is built whole before anything changes, so that a failure
    // leaves both as they were.
    std::optional<TGlyphMap> newMap;
    TColumnEditResult result;
    if (map) {
        // The loop walks the caller's map and changes only this copy, so removing a glyph does not
        // disturb the iteration.
        newMap = *map;
        for (const auto& [id, glyph] : map->Glyphs()) {
            const TGlyph shifted = ShiftedGlyph(glyph, edit, column, last);
            if (shifted == glyph)
                continue;
            // The test of the old width spares spaces: they are 0 wide before and after, and must
            // be moved, not removed.
            if (glyph.Width > 0 && shifted.Width == 0) {
                result.Removed.push_back(glyph);
                newMap->RemoveGlyph(id);
            } else {
                newMap->SetGlyph(shifted);
            }
        }
        std::sort(result.Removed.begin(), result.Removed.end(), ByXThenId);
    }

    if (edit == TColumnEdit::Insert) {
        // Runs from right to left so that each column is read before it is overwritten. The other
        // way round, the pixels of `column` would be smeared over all columns up to E. When column
        // is E, nothing is copied.
        for (int x = last; x > column; --x)
            CopyColumn(pixels, x - 1, x);
        ClearColumn(pixels, column, layout.BackColor);
        result.Message = "Inserted column " + std::to_string(column);
    } else {
        // Runs from left to right for the same reason: column x + 1 must still hold its old pixels
        // when it is copied to x.
        for (int x = column; x < last; ++x)
            CopyColumn(pixels, x + 1, x);
        ClearColumn(pixels, last, layout.BackColor);
        result.Message = "Deleted column " + std::to_string(column);
    }
    if (newMap)
        *map = std::move(*newMap);

    // The glyph the column was in (Insert: strictly inside, so it grew).
    const TGlyph* changed = nullptr;
    // An insert at the glyph's own first column moves it whole, so it is not named. After a
    // delete, Find returns null if the glyph was 1 wide and has been removed; it then appears only
    // in the removed list.
    if (inGlyph && (edit == TColumnEdit::Delete || container.X < column))
        changed = map->Find(container.Id);
    // A glyph that contains the inserted column but reaches E keeps its width, and the message
    // then leaves it out.
    if (changed && changed->Width != container.Width)
        result.Message += std::string(edit == TColumnEdit::Insert ? " into " : " of ") + GlyphName(changed->Id) +
                          ", now " + std::to_string(changed->Width) + " wide";
    result.Message += '.';
    if (!result.Removed.empty()) {
        std::vector<std::string> names;
        for (const TGlyph& glyph : result.Removed)
            names.push_back(GlyphName(glyph.Id));
        result.Message += " Removed from the map, no column left: " + JoinedList(names) + '.';
    }
    return result;
}

} // namespace

std::string ColumnRunText(const TColumnRun& run)
{
    if (run.Width == 1)
        return "Column " + std::to_string(run.First) + " (1 wide)";
    return "Columns " + std::to_string(run.First) + '-' + std::to_string(run.Last()) + " (" +
           std::to_string(run.Width) + " wide)";
}

std::string GlyphName(char32_t id)
{
    // These are the C0 controls, DEL and the C1 controls, which have no visible form between
    // quotes. Code 7 becomes U+0007, and a surrogate such as 0xD800 becomes U+D800 and never
    // reaches EncodeUtf8.
    const bool control = id < 0x20 || (id >= 0x7F && id <= 0x9F);
    if (control || !IsScalarValue(id)) {
        // The longest text is "U+" with 8 hex digits and the closing null, 11 characters, so 16
        // hold any 32-bit value.
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", unsigned(id));
        return text;
    }
    return '\'' + EncodeUtf8(id) + '\'';
}

void RequireEditableColumn(FontSet set, int column)
{
    RequireEditable(FontSetLayout(set), column);
}

bool IsBackgroundColumn(const TBitmap32& pixels, FontSet set, int column)
{
    const TFontSetLayout& layout = CheckedLayout(pixels, set);
    // Any column of the bitmap is accepted here, editable or not; beyond it the pixel reads would
    // be out of range.
    if (column < 0 || column >= layout.Width)
        throw EInternalError("Column " + std::to_string(column) + " is not a column of " + layout.Name);
    return IsEmptyColumn(pixels, layout, column);
}

std::optional<TColumnRun> InkRunAt(const TBitmap32& pixels, FontSet set, int column)
{
    const TFontSetLayout& layout = CheckedLayout(pixels, set);
    // The editable test has to come first: IsBackgroundColumn throws for a column outside the
    // bitmap, whereas this function answers with no run.
    if (!IsEditable(layout, column) || IsBackgroundColumn(pixels, set, column))
        return std::nullopt;
    int first = column;
    // Both walks stop at the editable edges before they look at the neighbour, so paint outside
    // them never joins the run.
    while (first > layout.FirstEditable && !IsBackgroundColumn(pixels, set, first - 1))
        --first;
    int last = column;
    while (last < LastEditable(layout) && !IsBackgroundColumn(pixels, set, last + 1))
        ++last;
    return TColumnRun{first, last - first + 1};
}

int UsualGap(const TGlyphMap& map)
{
    std::map<int, int> counts;   // gap -> glyphs; ordered, so a tie keeps the smaller
    for (const auto& [id, glyph] : map.Glyphs())
        if (glyph.Width > 0)
            ++counts[glyph.XAdvance - glyph.Width];
    int best = 1;
    int bestCount = 0;
    // Only a strictly higher count replaces the best, so with gap 1 and gap 2 on three glyphs
    // each, 1 wins. Without glyphs of width above 0 the loop does nothing and the initial 1 is
    // returned.
    for (const auto& [gap, count] : counts)
        if (count > bestCount) {
            best = gap;
            bestCount = count;
        }
    return best;
}

std::vector<TGlyph> GlyphsOverlapping(const TGlyphMap& map, int first, int width)
{
    std::vector<TGlyph> glyphs;
    if (width <= 0)
        return glyphs;
    // Computed in long long because first + width could overflow an int. Ends are exclusive: for
    // columns 10-14 the end is 15, so a glyph at 14 overlaps and one at 15 only touches.
    const long long end = (long long)first + width;
    for (const auto& [id, glyph] : map.Glyphs())
        if (glyph.Width > 0 && glyph.X < end && first < (long long)glyph.X + glyph.Width)
            glyphs.push_back(glyph);
    std::sort(glyphs.begin(), glyphs.end(), ByXThenId);
    return glyphs;
}

const TGlyph* GlyphAtColumn(const TGlyphMap& map, int column)
{
    const TGlyph* best = nullptr;
    for (const auto& [id, glyph] : map.Glyphs())   // id order: of equal X the smaller id stays
        if (glyph.Width > 0 && glyph.X <= column && column < glyph.X + glyph.Width && (!best || glyph.X < best->X))
            best = &glyph;
    return best;
}

std::optional<TColumnRun> GlyphColumnsAt(const TBitmap32& pixels, FontSet set, const TGlyphMap* map, int column)
{
    CheckedLayout(pixels, set);
    CheckMapSet(map, set);
    // The map wins over the pixels: a mapped glyph gives its full width even where some of its
    // columns are blank, and ink is searched only when no glyph covers the column.
    if (const TGlyph* glyph = map ? GlyphAtColumn(*map, column) : nullptr)
        return TColumnRun{glyph->X, glyph->Width};
    return InkRunAt(pixels, set, column);
}

// Changes nothing, so the plan can be shown and dropped. The new glyph covers the whole ink run,
// wherever in the run `column` lies.
TMapGlyphPlan MapGlyphAt(const TBitmap32& pixels, FontSet set, const TGlyphMap* map, int column, char32_t character)
{
    const TFontSetLayout& layout = CheckedLayout(pixels, set);
    CheckMapSet(map, set);
    RequireEditable(layout, column);
    if (!IsScalarValue(character))
        throw EInputError(GlyphName(character) + " is not a Unicode scalar value.");
    const std::optional<TColumnRun> run = InkRunAt(pixels, set, column);
    if (!run)
        throw EInputError("Column " + std::to_string(column) + " is empty.");

    TMapGlyphPlan plan;
    plan.Set = set;
    plan.Run = *run;
    const int gap = map ? UsualGap(*map) : 1;
    // The usual gap can be negative, so the advance is held at 0 or more: a run 5 wide with gap 1
    // advances 6, and with gap -7 it advances 0, not -2.
    plan.Glyph = {character, run->First, run->Width, std::max(0, run->Width + gap), 0};
    if (map) {
        plan.Replaced = GlyphsOverlapping(*map, run->First, run->Width);
        const TGlyph* same = map->Find(character);
        // The character's old glyph may lie elsewhere in the strip or be 0 wide, where the overlap
        // search does not find it. The find keeps it from being listed twice, and the sort puts
        // the late addition in its place.
        if (same && std::find(plan.Replaced.begin(), plan.Replaced.end(), *same) == plan.Replaced.end()) {
            plan.Replaced.push_back(*same);
            std::sort(plan.Replaced.begin(), plan.Replaced.end(), ByXThenId);
        }
    }
    return plan;
}

std::string ReplacedGlyphsText(const TMapGlyphPlan& plan)
{
    if (plan.Replaced.empty())
        return {};
    std::vector<std::string> items;
    for (const TGlyph& glyph : plan.Replaced)
        items.push_back(GlyphWithColumns(glyph));
    return "Replaces " + JoinedList(items) + '.';
}

TGlyphMap ApplyMapGlyphPlan(const TGlyphMap* map, const TMapGlyphPlan& plan)
{
    CheckMapSet(map, plan.Set);
    TGlyphMap result = map ? *map : TGlyphMap(plan.Set);
    // Overlaps are looked up again in the map given here, not taken from plan.Replaced, which may
    // be out of date. The list holds copies, so glyphs can be removed while it is walked. The
    // plan's own character is skipped because removing it would drop its kernings.
    for (const TGlyph& glyph : GlyphsOverlapping(result, plan.Glyph.X, plan.Glyph.Width))
        if (glyph.Id != plan.Glyph.Id)
            result.RemoveGlyph(glyph.Id);
    result.SetGlyph(plan.Glyph);   // replaces the glyph of the same character, keeping its kernings
    return result;
}

TColumnEditResult InsertColumn(TBitmap32& pixels, FontSet set, TGlyphMap* map, int column)
{
    return EditColumn(pixels, set, map, column, TColumnEdit::Insert);
}

TColumnEditResult DeleteColumn(TBitmap32& pixels, FontSet set, TGlyphMap* map, int column)
{
    return EditColumn(pixels, set, map, column, TColumnEdit::Delete);
}

TDetectUnmappedResult DetectUnmapped(const TBitmap32& pixels, FontSet set, const TGlyphMap* map,
                                     const std::u32string& characters, const TDetectOptions& options)
{
    const TFontSetLayout& layout = CheckedLayout(pixels, set);
    CheckMapSet(map, set);

    TDetectUnmappedResult result;
    if (!map) {
        // Fills only the base part of the result; AlreadyMapped stays empty. Added is then
        // gathered from the map, leaving out glyphs of width 0 such as the added space.
        static_cast<TDetectResult&>(result) = DetectGlyphMap(pixels, set, characters, options);
        for (const auto& [id, glyph] : result.Map.Glyphs())
            if (glyph.Width > 0)
                result.Added.push_back(glyph);
        std::sort(result.Added.begin(), result.Added.end(), ByXThenId);
        return result;
    }

    // Splits the characters by whether the map has them. With 'a' mapped, "aab" gives wanted "b"
    // and AlreadyMapped "a". Repeating a mapped character is therefore accepted, while repeating a
    // new one is refused by DetectGlyphMap below.
    std::u32string wanted;
    for (const char32_t c : characters) {
        if (!map->Contains(c))
            wanted += c;
        else if (result.AlreadyMapped.find(c) == std::u32string::npos)
            result.AlreadyMapped += c;
    }

    // The columns mapped glyphs cover are made background, so that a run by
    // gaps ends where a mapped glyph begins.
    std::vector<bool> covered(std::size_t(layout.Width), false);
    TBitmap32 unmapped = pixels;
    for (const auto& [id, glyph] : map->Glyphs())
        for (int x = glyph.X; x < glyph.X + glyph.Width; ++x) {
            covered[std::size_t(x)] = true;
            ClearColumn(unmapped, x, layout.BackColor);
        }

    // DetectGlyphMap checks the typed characters and the options, and finds
    // every run or cell; each found glyph takes one of as many distinct
    // stand-in characters (from the private use plane 15, more than the
    // editable columns), which are then given the typed ones in strip order.
    DetectGlyphMap(unmapped, set, wanted, options);
    std::u32string standIns;
    for (int i = 0; i < layout.EditableWidth; ++i)
        standIns += char32_t(0xF0000 + i);
    const TDetectResult all = DetectGlyphMap(unmapped, set, standIns, options);
    std::vector<TGlyph> found;
    for (const auto& [id, glyph] : all.Map.Glyphs()) {
        if (id < 0xF0000)
            continue;   // the space detection adds
        // Needed for cells, which are counted even when blank. With cells of 5 from column 7, a
        // glyph mapped at 13 rules out the cell 12-16. A run by gaps cannot hold a covered column,
        // as those were blanked.
        bool free = true;
        for (int x = glyph.X; x < glyph.X + glyph.Width; ++x)
            free = free && !covered[std::size_t(x)];
        if (free)
            found.push_back(glyph);
    }
    std::sort(found.begin(), found.end(), ByXThenId);

    result.Map = *map;
    // Counted anew, because all.Found still includes the cells that mapped glyphs cover.
    result.Found = int(found.size());
    result.Given = int(wanted.size());
    result.Mismatch = options.Mode == TDetectMode::Gaps ? result.Found != result.Given : result.Given > result.Found;
    const std::size_t count = std::min(found.size(), wanted.size());
    for (std::size_t i = 0; i < count; ++i) {
        TGlyph glyph = found[i];
        glyph.Id = wanted[i];
        result.Map.SetGlyph(glyph);
        result.Added.push_back(glyph);
    }
    return result;
}

void SetKerningPair(TGlyphMap& map, char32_t first, char32_t second, int amount)
{
    // Both characters and the amount are checked before the map is touched, so a refused pair
    // leaves the old amount in place.
    for (const char32_t c : {first, second})
        if (!IsScalarValue(c))
            throw EInputError(GlyphName(c) + " is not a Unicode scalar value.");
    if (amount < MinKerningAmount || amount > MaxKerningAmount)
        throw EInputError("The kerning amount " + std::to_string(amount) + " is outside " +
                          std::to_string(MinKerningAmount) + " to " + std::to_string(MaxKerningAmount) + '.');
    map.SetKerning(first, second, amount);
}

bool RemoveKerningPair(TGlyphMap& map, char32_t first, char32_t second)
{
    // An amount of 0 and no pair are the same thing to the map, so 0 here means there is nothing
    // to remove.
    if (map.Kerning(first, second) == 0)
        return false;
    map.SetKerning(first, second, 0);
    return true;
}

int ParseGoToColumn(std::string_view text, FontSet set, const TGlyphMap* map)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    CheckMapSet(map, set);
    const QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Decoding puts replacement characters where the bytes are not valid UTF-8, so encoding the
    // text again gives other bytes than were passed in.
    if (typed.toUtf8() != QByteArray(text.data(), qsizetype(text.size())))
        throw EInputError("The text is not valid UTF-8.");
    const std::string trimmed = typed.trimmed().toStdString();
    // Tests the untrimmed text, so that a single space gets through and can name the space glyph.
    if (typed.isEmpty())
        throw EInputError("Type a font column or a character.");

    // A number: an optional sign, then decimal digits only.
    const std::size_t sign = !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-') ? 1 : 0;
    // A sign alone is not a number: "-" has size 1, not more than sign, and goes on as a
    // character. Numbers are tried first, so a bare 7 is a column and '7' in quotes is the glyph.
    const bool number =
        trimmed.size() > sign && trimmed.find_first_not_of("0123456789", sign) == std::string::npos;
    if (number) {
        long long column = 0;
        // from_chars reads a minus but not a plus.
        const char* begin = trimmed.data() + (trimmed[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, trimmed.data() + trimmed.size(), column);
        // A value too large for long long sets error and is refused with the same sentence as one
        // outside the set. "-3" parses and fails the column < 0 test.
        if (error != std::errc() || end != trimmed.data() + trimmed.size() || column < 0 || column >= layout.Width)
            throw EInputError("Column " + trimmed + " is outside " + layout.Name + " (0 to " +
                              std::to_string(layout.Width - 1) + ").");
        return int(column);
    }

    // One character, as typed or between single quotes; spaces around it
    // are kept only when nothing else is typed (a space is a character).
    std::u32string character = typed.normalized(QString::NormalizationForm_C).toStdU32String();
    // The untrimmed text is tried first, which keeps a lone space. " e " has three characters, so
    // its trimmed form is used. Quotes are removed only around exactly one character, so a single
    // ' still stands for itself.
    if (character.size() != 1) {
        character = QString::fromStdString(trimmed).normalized(QString::NormalizationForm_C).toStdU32String();
        if (character.size() == 3 && character.front() == U'\'' && character.back() == U'\'')
            character = character.substr(1, 1);
    }
    if (character.size() != 1)
        throw EInputError("Type a font column (0 to " + std::to_string(layout.Width - 1) +
                          ") or one character, not \"" + trimmed + "\".");
    const char32_t c = character.front();
    if (!map)
        throw EInputError(std::string(layout.Name) + " has no glyph map: type a font column.");
    const TGlyph* glyph = map->Find(c);
    if (!glyph)
        throw EInputError(GlyphName(c) + " is not in the glyph map of " + layout.Name + '.');
    return glyph->X;
}

// The column is not checked: one outside the set, or without a glyph, just gives the number.
std::string GlyphColumnLabel(FontSet set, const TGlyphMap* map, int column)
{
    CheckMapSet(map, set);
    std::string label = "Column " + std::to_string(column);
    if (const TGlyph* glyph = map ? GlyphAtColumn(*map, column) : nullptr)
        label += ' ' + GlyphName(glyph->Id);
    return label;
}

std::optional<char32_t> ParseTypedCharacter(const QString& typed)
{
    // "U+" alone is too short for a code and falls through, where its two characters are refused.
    // "u+e9" gives é; bad hex digits or a surrogate code give none.
    if (typed.startsWith(QStringLiteral("U+"), Qt::CaseInsensitive) && typed.size() > 2) {
        bool ok = false;
        const uint code = typed.mid(2).toUInt(&ok, 16);
        return ok && IsScalarValue(code) ? std::optional(char32_t(code)) : std::nullopt;
    }
    const std::u32string codes = typed.normalized(QString::NormalizationForm_C).toStdU32String();
    if (codes.size() != 1 || !IsScalarValue(codes.front()))
        return std::nullopt;
    return codes.front();
}
