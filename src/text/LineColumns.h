// Which font columns a line of text is drawn from, and the characters a
// set of lines lacks, grouped: what the Text Preview needs to redraw only
// the lines a painted column shows up in, and to list what is missing.
#pragma once

#include "GlyphMap.h"
#include "TextRender.h"

#include <string_view>
#include <utility>
#include <vector>

// The font columns a line's picture is drawn from: the union of its glyphs'
// columns X .. X + Width - 1 (of the map's set's bitmap). A character that
// is not in the map draws a placeholder and uses none; neither does a glyph
// of width 0. Kept as sorted runs that neither overlap nor touch.
class TLineColumns {
public:
    TLineColumns() = default;
    TLineColumns(const TGlyphMap& map, std::u32string_view line);

    // Whether the line uses any column of first .. last (both included).
    bool Uses(int first, int last) const;
    bool Empty() const { return runs_.empty(); }
    // The runs, first and last column of each, left to right.
    const std::vector<std::pair<int, int>>& Runs() const { return runs_; }

private:
    std::vector<std::pair<int, int>> runs_;
};

// One character the map lacks, over several lines: how often it occurs and
// where it occurs first (line counted from 1, column as MeasureLine counts).
struct TMissingGroup {
    char32_t Code = 0;
    int Count = 0;
    int FirstLine = 0;
    int FirstColumn = 0;
    friend bool operator==(const TMissingGroup&, const TMissingGroup&) = default;
};

// Each missing character once, in the order of its first occurrence;
// `measures` are the lines' measures in line order.
std::vector<TMissingGroup> GroupMissing(const std::vector<TLineMeasure>& measures);
