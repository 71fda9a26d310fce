#include "EditModel.h"

#include "RomFactory.h"
#include "fontdata/Palette.h"

#include <algorithm>

namespace {

// Not a colour any code has.
constexpr TColor32 UncodedColor = Color32(0x12, 0x34, 0x56);

// The header checksum lives in bytes 398-399 of an even-sized image of at
// least 512 bytes.
bool ChecksumValid(const std::vector<std::uint8_t>& image)
{
    return image.size() >= 512 && image.size() % 2 == 0
           && HeaderChecksumOf(image) == std::uint16_t(image[398] << 8 | image[399]);
}

TColor32 ColorOfInk(int ink)
{
    if (ink == InkNoPen)
        return 0;
    if (ink == InkUncoded)
        return UncodedColor;
    return GetColor(ink);
}

// Looked up for every pixel of every comparison: the colours once.
const std::array<TColor32, InkCount>& InkColors()
{
    static const std::array<TColor32, InkCount> colors = [] {
        std::array<TColor32, InkCount> c{};
        for (int ink = 0; ink < InkCount; ++ink)
            c[std::size_t(ink)] = ColorOfInk(ink);
        return c;
    }();
    return colors;
}

} // namespace

TColor32 InkColor(int ink)
{
    return InkColors().at(std::size_t(ink));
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
    const std::array<TColor32, InkCount>& colors = InkColors();
    for (int ink = 0; ink < InkCount; ++ink)
        if (colors[std::size_t(ink)] == color)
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

int TEditModel::CellColumn(int x)
{
    return std::clamp(int(std::int64_t(x) * EditColumns / 500), 0, EditColumns - 1);
}

int TEditModel::CellRow(int y)
{
    return std::clamp(int(std::int64_t(y) * Rows / 300), 0, Rows - 1);
}

int TEditModel::StripColumnOf(int set, bool italic, int column, int row)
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
        const int offset = release.FontOffset(FontSet(set));
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; ++x) {
                const std::uint8_t byte = rom.at(std::size_t(offset + (y * font.Width + x) / 2));
                font.At(x, y) = x % 2 == 0 ? byte >> 4 : byte & 15;
            }
    }
}

// ---- ROM ---------------------------------------------------------------------

void TEditModel::Open(const std::vector<std::uint8_t>& rom, const TRelease& release)
{
    if (Editing)
        return;
    LoadRom(rom, release);
    OpenedFonts = Fonts;
    ChecksumValidAtOpen = ChecksumValid(rom);
    HasHover = false;
    Stroke.reset();
    History.clear();
    HistoryIndex = 0;
    CleanIndex = 0;
    ActiveSet = 0;
    InitEditor(0, 0);
    Editing = true;
}

void TEditModel::Close()
{
    // Nothing is applied or dropped but the history and the stroke being
    // painted; the fonts and the strip stay.
    if (!Editing)
        return;
    Editing = false;
    Stroke.reset();
    History.clear();
    HistoryIndex = 0;
    CleanIndex = 0;
}

void TEditModel::SaveRefused()
{
    const std::optional<TUncoded> p = FirstUncoded();
    if (!p || p->Set != ActiveSet)
        return;
    const int x = StripColumnOf(ActiveSet, Italic, p->Column, p->Row);
    if (x < 0 || (x >= CurPos && x < CurPos + EditColumns))
        return;  // not in the view, or already shown
    ScrollTo(x - EditColumns / 2);
}

// ---- the strip -------------------------------------------------------------------

void TEditModel::InitEditor(int set, int curPos)
{
    const TInkPicture& font = Fonts[std::size_t(set)];
    Strip = TInkPicture(StripWidth(), Rows, BackInk(set));
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < font.Width; ++x)
            if (const int s = StripColumnOf(set, Italic, x, y); s >= 0)
                Strip.At(s, y) = font.At(x, y);
    CurPos = std::clamp(curPos, 0, ScrollMax());
    FontModified = false;
}

void TEditModel::ApplyTo(TInkFonts& fonts) const
{
    TInkPicture& font = fonts[std::size_t(ActiveSet)];
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < font.Width; ++x)
            if (const int s = StripColumnOf(ActiveSet, Italic, x, y); s >= 0)
                font.At(x, y) = Strip.At(s, y);
}

TInkFonts TEditModel::AppliedFonts() const
{
    TInkFonts fonts = Fonts;
    ApplyTo(fonts);
    return fonts;
}

void TEditModel::SelectSet(int set)
{
    EndStroke();
    if (FontModified)
        Apply();
    ActiveSet = set;
    InitEditor(set, 0);
}

void TEditModel::SetItalic(bool italic)
{
    EndStroke();
    Apply();
    Italic = italic;
    InitEditor(ActiveSet, CurPos);
}

void TEditModel::ScrollTo(int position)
{
    CurPos = std::clamp(position, 0, ScrollMax());
}

void TEditModel::PickPen(int panel)
{
    Pen = Palette[std::size_t(panel)].Code;
}

// ---- painting ----------------------------------------------------------------

void TEditModel::DrawPoint()
{
    if (HasHover) {
        // A cell is a margin when no font column of its row lands on it.
        bool holdsFontPixel = false;
        for (int column = 0; column < Fonts[std::size_t(ActiveSet)].Width; ++column)
            holdsFontPixel = holdsFontPixel || StripColumnOf(ActiveSet, Italic, column, HoverY) == CurPos + HoverX;
        if (!holdsFontPixel)
            return;
    }
    if (!Stroke) {
        Stroke.emplace();
        StrokeStartPos = CurPos;
    }
    if (HasHover) {
        const int x = CurPos + HoverX;
        Stroke->Record(x, HoverY, Strip.At(x, HoverY), Pen);
        Strip.At(x, HoverY) = Pen;
    }
    FontModified = true;
}

void TEditModel::EndStroke()
{
    if (Stroke && !Stroke->Empty()) {
        TModelStep step;
        step.Stroke = std::move(*Stroke);
        step.Set = ActiveSet;
        step.Italic = Italic;
        step.PosBefore = StrokeStartPos;
        step.PosAfter = CurPos;
        Push(std::move(step));
    }
    Stroke.reset();
}

void TEditModel::PointerPress()
{
    Drawing = true;
    EndStroke();
    Stroke.emplace();
    StrokeStartPos = CurPos;
}

void TEditModel::PointerMove(int column, int row)
{
    HoverX = column;
    HoverY = row;
    HasHover = true;
    if (Drawing)
        DrawPoint();
}

void TEditModel::PointerClick()
{
    DrawPoint();
}

void TEditModel::PointerRelease()
{
    Drawing = false;
    EndStroke();
}

void TEditModel::PointerLeave()
{
    HasHover = false;
}

// ---- history --------------------------------------------------------------------

void TEditModel::Push(TModelStep step)
{
    History.resize(HistoryIndex);
    if (CleanIndex > long(HistoryIndex))
        CleanIndex = -1;
    History.push_back(std::move(step));
    HistoryIndex = History.size();
}

TModelScene TEditModel::Capture() const
{
    return {Fonts, Strip, ActiveSet, Italic, CurPos, FontModified};
}

void TEditModel::Restore(const TModelScene& scene)
{
    Fonts = scene.Fonts;
    ActiveSet = scene.Set;
    Italic = scene.Italic;
    Strip = scene.Strip;
    CurPos = std::clamp(scene.CurPos, 0, ScrollMax());
    FontModified = scene.FontModified;
}

void TEditModel::GoTo(int set, bool italic, int curPos)
{
    if (set == ActiveSet && italic == Italic) {
        ScrollTo(curPos);
        return;
    }
    if (FontModified || italic != Italic)
        Apply();
    ActiveSet = set;
    Italic = italic;
    InitEditor(set, curPos);
}

void TEditModel::PutStroke(const TModelStep& step, bool after)
{
    GoTo(step.Set, step.Italic, after ? step.PosAfter : step.PosBefore);
    for (const auto& c : step.Stroke.Changes)
        Strip.At(c.X, c.Y) = after ? c.After : c.Before;
    FontModified = true;
}

void TEditModel::Undo()
{
    if (Drawing || !Editing)
        return;
    EndStroke();
    if (HistoryIndex == 0)
        return;
    const TModelStep& step = History[--HistoryIndex];
    if (step.IsImport)
        Restore(step.Before);
    else
        PutStroke(step, false);
}

void TEditModel::Redo()
{
    if (Drawing || !Editing)
        return;
    EndStroke();
    if (HistoryIndex == History.size())
        return;
    const TModelStep& step = History[HistoryIndex++];
    if (step.IsImport)
        Restore(step.After);
    else
        PutStroke(step, true);
}

// ---- pictures ------------------------------------------------------------------

void TEditModel::Import(const TInkPicture& picture)
{
    EndStroke();
    const TInkFonts documentBefore = AppliedFonts();
    TModelStep step;
    step.IsImport = true;
    step.Before = Capture();

    // The picture's top 7 rows go into Main, the next 7 into Yellow, as far
    // as each reaches; painting the strip held is dropped.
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

    if (Fonts == documentBefore)
        return;  // no pixel of the document changed: no step
    step.After = Capture();
    Push(std::move(step));
}

bool TEditModel::HasUncoded() const
{
    for (const TInkPicture& font : Fonts)
        for (int ink : font.Inks)
            if (!InkCode(ink))
                return true;
    return false;
}

std::optional<TEditModel::TUncoded> TEditModel::FirstUncoded() const
{
    for (int set = 0; set < 2; ++set) {
        const TInkPicture& font = Fonts[std::size_t(set)];
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; ++x)
                if (!InkCode(font.At(x, y)))
                    return TUncoded{set, x, y, !InkCode(font.At(x ^ 1, y))};
    }
    return std::nullopt;
}

std::string TEditModel::RefusalTextStart() const
{
    const std::optional<TUncoded> p = FirstUncoded();
    if (!p)
        return {};
    return std::string(p->PairWithoutCode ? "'$' is not a valid integer value\n" : "") + "Cannot save: font set "
           + (p->Set == 0 ? "Main" : "Yellow") + ", column " + std::to_string(p->Column) + ", row "
           + std::to_string(p->Row) + " ";
}

std::vector<std::uint8_t> TEditModel::ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const
{
    for (int set = 0; set < 2; ++set) {
        const TInkPicture& font = Fonts[std::size_t(set)];
        const int offset = release.FontOffset(FontSet(set));
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; x += 2) {
                const int left = InkCode(font.At(x, y)).value_or(0);
                const int right = InkCode(font.At(x + 1, y)).value_or(0);
                base.at(std::size_t(offset + (y * font.Width + x) / 2)) = std::uint8_t(left << 4 | right);
            }
    }
    if (ChecksumValidAtOpen)
        SetHeaderChecksum(base);
    return base;
}

TInkPicture TEditModel::ExchangePicture() const
{
    const TInkFonts fonts = AppliedFonts();
    TInkPicture picture(392, 2 * Rows, 1);  // opaque black where Yellow ends
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < fonts[0].Width; ++x)
            picture.At(x, y) = fonts[0].At(x, y);
        for (int x = 0; x < fonts[1].Width; ++x)
            picture.At(x, y + Rows) = fonts[1].At(x, y);
    }
    return picture;
}
