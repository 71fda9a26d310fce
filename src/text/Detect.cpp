/*
 * Turns the painted columns of a set's bitmap strip into a glyph map. DetectGlyphMap first refuses
 * bad input, then collects glyphs without ids from left to right, either from FindRuns or from
 * fixed cells, and finally pairs them by index with the characters. IsEmptyColumn is the test on
 * which run finding rests. Differing counts do not throw: they set Mismatch, and MismatchText
 * words it.
 */
#include "Detect.h"

#include "TextRender.h"

#include "fontdata/Errors.h"

#include <algorithm>
#include <set>
#include <vector>

bool IsEmptyColumn(const TBitmap32& fontBitmap, const TFontSetLayout& layout, int column)
{
    for (int y = 0; y < FontHeight; ++y)
        if (!RgbEqual(fontBitmap.Pixel(column, y), layout.BackColor))
            return false;
    return true;
}

namespace {

// The first columns and widths of the runs of non-empty editable columns.
std::vector<std::pair<int, int>> FindRuns(const TBitmap32& fontBitmap, const TFontSetLayout& layout)
{
    auto empty = [&](int column) { return IsEmptyColumn(fontBitmap, layout, column); };
    std::vector<std::pair<int, int>> runs;
    const int end = layout.FirstEditable + layout.EditableWidth;
    // x moves either past one empty column or past a whole run, so every round advances. With
    // columns 7-9 and 11 painted, the result is (7, 3) and (11, 1).
    for (int x = layout.FirstEditable; x < end;) {
        if (empty(x)) {
            ++x;
            continue;
        }
        const int start = x;
        // The bound is tested before the pixels, so a run that reaches the last editable column
        // ends there even if the next column is painted.
        while (x < end && !empty(x))
            ++x;
        runs.emplace_back(start, x - start);
    }
    return runs;
}

} // namespace

std::string MismatchText(const TDetectResult& result)
{
    return "glyphs: " + std::to_string(result.Found) + " found, " + std::to_string(result.Given) +
           " characters given";
}

TDetectResult DetectGlyphMap(const TBitmap32& fontBitmap, FontSet set, const std::u32string& characters,
                             const TDetectOptions& options)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    if (fontBitmap.Width() != layout.Width || fontBitmap.Height() != FontHeight)
        throw EInternalError("The font bitmap given for detection is not the " + std::string(layout.Name) + " set's");
    std::set<char32_t> seen;
    for (const char32_t c : characters) {
        if (!IsScalarValue(c))
            throw EInputError("The characters hold " + std::to_string(std::uint32_t(c)) +
                              ", which is not a Unicode scalar value");
        if (!seen.insert(c).second)
            throw EInputError("'" + EncodeUtf8(c) + "' is given twice in the characters; each character "
                              "can have only one glyph");
    }
    if (options.Mode == TDetectMode::Gaps && options.Gap < 0)
        throw EInputError("The gap must be 0 or more");
    if (options.Mode == TDetectMode::Cells && options.CellWidth < 1)
        throw EInputError("The cell width must be 1 or more");
    if (options.SpaceAdvance < 0)
        throw EInputError("The space advance must be 0 or more");

    TDetectResult result{TGlyphMap(set)};
    result.Map.SetLineHeight(options.LineHeight);
    result.Given = int(characters.size());

    std::vector<TGlyph> glyphs;   // in strip order, without ids
    if (options.Mode == TDetectMode::Gaps) {
        for (const auto& [x, width] : FindRuns(fontBitmap, layout))
            glyphs.push_back({0, x, width, width + options.Gap, 0});
        result.Found = int(glyphs.size());
        result.Mismatch = result.Found != result.Given;
    } else {
        // Integer division drops a partial last cell: 382 editable columns in cells of 5 give 76
        // cells and leave 2 columns unused.
        const int n = options.CellWidth;
        result.Found = layout.EditableWidth / n;
        for (int i = 0; i < result.Found; ++i)
            glyphs.push_back({0, layout.FirstEditable + i * n, n, n, 0});
        // Cells are counted whether painted or not, so cells left over are no mismatch; only
        // characters without a cell are.
        result.Mismatch = result.Given > result.Found;
    }

    const int count = std::min(result.Found, result.Given);
    for (int i = 0; i < count; ++i) {
        // Ids are filled in here, and glyphs past count are dropped with their id still 0.
        glyphs[std::size_t(i)].Id = characters[std::size_t(i)];
        result.Map.SetGlyph(glyphs[std::size_t(i)]);
    }
    if (!seen.contains(U' '))
        result.Map.SetGlyph({U' ', layout.FirstEditable, 0, options.SpaceAdvance, 0});
    return result;
}
