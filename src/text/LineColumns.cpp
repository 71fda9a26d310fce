#include "LineColumns.h"

#include <algorithm>
#include <unordered_map>

namespace {

void AddGlyphsOf(const TGlyphMap& map, std::u32string_view line, std::vector<std::pair<int, int>>& runs)
{
    for (char32_t c : line)
        if (const TGlyph* glyph = map.Find(c); glyph && glyph->Width > 0)
            runs.emplace_back(glyph->X, glyph->X + glyph->Width - 1);
}

} // namespace

TLineColumns::TLineColumns(const TGlyphMap& map, std::u32string_view line)
{
    // The glyphs the renderer draws: those of the line's composed form (é
    // for e + U+0301), as it looks them up.
    std::vector<std::pair<int, int>> runs;
    AddGlyphsOf(map, ComposedLine(line), runs);
    std::sort(runs.begin(), runs.end());
    for (const auto& run : runs) {
        if (!runs_.empty() && run.first <= runs_.back().second + 1)
            runs_.back().second = std::max(runs_.back().second, run.second);
        else
            runs_.push_back(run);
    }
}

bool TLineColumns::Uses(int first, int last) const
{
    if (first > last)
        return false;
    // The first run that ends at or after `first`; it is used when it starts
    // by `last`.
    const auto run = std::lower_bound(runs_.begin(), runs_.end(), first,
                                      [](const std::pair<int, int>& r, int column) { return r.second < column; });
    return run != runs_.end() && run->first <= last;
}

std::vector<TMissingGroup> GroupMissing(const std::vector<TLineMeasure>& measures)
{
    std::vector<TMissingGroup> groups;
    std::unordered_map<char32_t, std::size_t> index;
    for (std::size_t k = 0; k < measures.size(); ++k)
        for (const TMissingChar& m : measures[k].Missing) {
            const auto [at, added] = index.try_emplace(m.Code, groups.size());
            if (added)
                groups.push_back({m.Code, 0, int(k) + 1, m.Column});
            ++groups[at->second].Count;
        }
    return groups;
}
