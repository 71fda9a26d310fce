#include "EditModel.h"

#include "fontdata/Palette.h"

#include <algorithm>

namespace {

// Not a colour any code has.
constexpr TColor32 UncodedColor = Color32(0x12, 0x34, 0x56);

int Offset(const TRelease& release, int set)
{
    return set == 0 ? release.MainFontOffset : release.YellowFontOffset;
}

} // namespace

TColor32 InkColor(int ink)
{
    if (ink == InkNoPen)
        return 0;
    if (ink == InkUncoded)
        return UncodedColor;
    return GetColor(ink);
}

std::optional<int> InkCode(int ink)
{
    if (ink == InkNoPen)
        return 1;
    if (ink == InkUncoded)
        return std::nullopt;
    return ink;
}

int InkOfColor(TColor32 color)
{
    for (int ink = 0; ink < InkCount; ++ink)
        if (InkColor(ink) == color)
            return ink;
    return -1;
}

void TModelStroke::Record(int x, int y, int before, int after)
{
    for (TChange& c : Changes)
        if (c.X == x && c.Y == y) {
            c.After = after;
            return;
        }
    if (before != after)
        Changes.push_back({x, y, before, after});
}

bool TModelStroke::Empty() const
{
    return std::all_of(Changes.begin(), Changes.end(), [](const TChange& c) { return c.Before == c.After; });
}

int TEditModel::StripColumnOf(int set, bool italic, int column, int row) const
{
    const int last = Editable(set) + 6;  // last editable font column
    if (column < 7 || column > last)
        return -1;
    if (!italic)
        return column - 7;
    if (row <= 1)
        return column == last ? -1 : column - 5;
    if (row <= 3)
        return column == last ? -1 : column - 6;
    return column - 7;
}

void TEditModel::LoadRom(const std::vector<std::uint8_t>& rom, const TRelease& release)
{
    for (int set = 0; set < 2; ++set) {
        TInkPicture& font = Fonts[std::size_t(set)];
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; ++x) {
                const std::uint8_t byte = rom.at(std::size_t(Offset(release, set) + (y * font.Width + x) / 2));
                font.At(x, y) = x % 2 == 0 ? byte >> 4 : byte & 15;
            }
    }
}

void TEditModel::Open(const std::vector<std::uint8_t>& rom, const TRelease& release)
{
    LoadRom(rom, release);
    ActiveSet = 0;
    InitEditor(0, 0);
}

void TEditModel::InitEditor(int set, int curPos)
{
    const TInkPicture& font = Fonts[std::size_t(set)];
    Strip = TInkPicture(StripWidth(), Rows, BackInk(set));
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < font.Width; ++x)
            if (const int s = StripColumnOf(set, Italic, x, y); s >= 0)
                Strip.At(s, y) = font.At(x, y);
    CurPos = std::clamp(curPos, 0, ScrollMax());
    Stroke.reset();
    History.clear();
    HistoryIndex = 0;
    Modified = false;
}

void TEditModel::Apply()
{
    TInkPicture& font = Fonts[std::size_t(ActiveSet)];
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < font.Width; ++x)
            if (const int s = StripColumnOf(ActiveSet, Italic, x, y); s >= 0)
                font.At(x, y) = Strip.At(s, y);
}

void TEditModel::DrawPoint()
{
    if (HasHover) {
        const int x = CurPos + HoverX;
        if (!Stroke)
            Stroke.emplace();
        Stroke->Record(x, HoverY, Strip.At(x, HoverY), Pen);
        Strip.At(x, HoverY) = Pen;
    }
    Modified = true;
}

void TEditModel::EndStroke()
{
    if (Stroke && !Stroke->Empty()) {
        History.resize(HistoryIndex);
        History.push_back(std::move(*Stroke));
        HistoryIndex = History.size();
    }
    Stroke.reset();
}

void TEditModel::PointerMove(int x, int y)
{
    // The cell the magnified picture shows there: 50 pixels a column, 300 / 7
    // a row; a drag outside the box keeps to the nearest edge cell.
    HoverX = std::clamp(int(std::int64_t(x) * EditColumns / 500), 0, EditColumns - 1);
    HoverY = std::clamp(int(std::int64_t(y) * Rows / 300), 0, Rows - 1);
    HasHover = true;
    if (Drawing)
        DrawPoint();
}

void TEditModel::PointerLeave()
{
    HasHover = false;
}

void TEditModel::Press()
{
    Drawing = true;
    EndStroke();
    Stroke.emplace();
}

void TEditModel::Release(bool click)
{
    if (click)
        DrawPoint();
    Drawing = false;
    EndStroke();
}

void TEditModel::PickPen(int panel)
{
    Pen = Palette[std::size_t(panel)].Code;
}

void TEditModel::ScrollTo(int position)
{
    CurPos = std::clamp(position, 0, ScrollMax());
}

void TEditModel::ToggleItalic()
{
    Apply();
    Italic = !Italic;
    InitEditor(ActiveSet, CurPos);
}

void TEditModel::SelectSet(int set)
{
    if (set == ActiveSet)
        return;
    if (Modified)
        Apply();
    ActiveSet = set;
    InitEditor(set, 0);
}

void TEditModel::Undo()
{
    if (Drawing || HistoryIndex == 0)
        return;
    const TModelStroke& s = History[--HistoryIndex];
    for (const auto& c : s.Changes)
        Strip.At(c.X, c.Y) = c.Before;
    Modified = true;
}

void TEditModel::Redo()
{
    if (Drawing || HistoryIndex == History.size())
        return;
    const TModelStroke& s = History[HistoryIndex++];
    for (const auto& c : s.Changes)
        Strip.At(c.X, c.Y) = c.After;
    Modified = true;
}

void TEditModel::Import(const TInkPicture& picture)
{
    TInkPicture& main = Fonts[0];
    TInkPicture& yellow = Fonts[1];
    for (int y = 0; y < std::min(picture.Height, Rows); ++y)
        for (int x = 0; x < std::min(picture.Width, main.Width); ++x)
            main.At(x, y) = picture.At(x, y);
    for (int y = Rows; y < std::min(picture.Height, 2 * Rows); ++y)
        for (int x = 0; x < std::min(picture.Width, yellow.Width); ++x)
            yellow.At(x, y - Rows) = picture.At(x, y);
    ActiveSet = 0;
    InitEditor(0, 0);
}

bool TEditModel::HasUncoded() const
{
    for (const TInkPicture& font : Fonts)
        for (int ink : font.Inks)
            if (!InkCode(ink))
                return true;
    return false;
}

std::vector<std::uint8_t> TEditModel::ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const
{
    for (int set = 0; set < 2; ++set) {
        const TInkPicture& font = Fonts[std::size_t(set)];
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; x += 2) {
                const int left = InkCode(font.At(x, y)).value_or(0);
                const int right = InkCode(font.At(x + 1, y)).value_or(0);
                base.at(std::size_t(Offset(release, set) + (y * font.Width + x) / 2)) = std::uint8_t(left << 4 | right);
            }
    }
    return base;
}

TInkPicture TEditModel::ExchangePicture() const
{
    TInkPicture picture(392, 2 * Rows, 1);  // opaque black where Yellow ends
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < Fonts[0].Width; ++x)
            picture.At(x, y) = Fonts[0].At(x, y);
        for (int x = 0; x < Fonts[1].Width; ++x)
            picture.At(x, y + Rows) = Fonts[1].At(x, y);
    }
    return picture;
}
