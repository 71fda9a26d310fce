/*
 * Keeps a plain model of the font editor that tests can compare with the real one: two fonts of
 * inks, the view of them, the pen and an undo history. Pointer calls set the hover cell and go
 * through Paint, which maps the cell to a font column and records a step by way of Push. A step
 * holds both whole fonts and the scene before and after it, so Undo and Redo simply put copies
 * back. Open must come before any painting, and Close before another Open.
 */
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
    // The size tests come first, so a shorter image never has byte 399 read. The stored sum is
    // big-endian: bytes 0x12, 0x34 give 0x1234.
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
    // at() throws for an ink outside 0 to InkCount - 1, the -1 of InkOfColor included.
    return InkColors().at(std::size_t(ink));
}

// The code a pixel is saved as. A pixel with no pen has a code too, 1, so InkUncoded alone blocks
// a save.
std::optional<int> InkCode(int ink)
{
    if (ink == InkNoPen)
        return 1;
    if (ink == InkUncoded)
        return std::nullopt;
    return ink;
}

// Searches the inks in ascending order, so the lowest one wins if two share a colour; -1 when none
// has it.
int InkOfColor(TColor32 color)
{
    const std::array<TColor32, InkCount>& colors = InkColors();
    for (int ink = 0; ink < InkCount; ++ink)
        if (colors[std::size_t(ink)] == color)
            return ink;
    return -1;
}

int TEditModel::CellColumn(int x)
{
    // Points outside the box land on the nearest edge cell, as a drag past the border needs. The
    // product is taken in 64 bits so that a large x cannot overflow.
    return std::clamp(int(std::int64_t(x) * EditColumns / 500), 0, EditColumns - 1);
}

int TEditModel::CellRow(int y)
{
    // Seven rows do not divide 300 evenly: y = 42 gives 294 / 300 = 0 and y = 43 gives 301 / 300 =
    // 1, so cells are 42 or 43 pixels high.
    return std::clamp(int(std::int64_t(y) * Rows / 300), 0, Rows - 1);
}

// ---- the strip -------------------------------------------------------------------

int TEditModel::Shear(bool italic, int row)
{
    if (!italic)
        return 0;
    return row <= 1 ? 2 : row <= 3 ? 1 : 0;
}

// Font column shown at strip position x, or -1 for a margin cell. In italic, row 0 leans by 2: x =
// 0 and 1 are margin, and x = 2 shows FirstEditable.
int TEditModel::FontColumnAt(int set, bool italic, int x, int row)
{
    const int shear = Shear(italic, row);
    const int shown = Editable(set) - (shear > 0 ? 1 : 0);  // a leaning row loses its last column
    const int nth = x - shear;                               // the row's nth editable column
    return nth >= 0 && nth < shown ? FirstEditable + nth : -1;
}

// Inverse of FontColumnAt, checked by mapping the result back. It gives -1 for columns that are
// not editable and for the last column of a leaning row, which italic hides.
int TEditModel::StripColumnOf(int set, bool italic, int column, int row)
{
    const int x = column - FirstEditable + Shear(italic, row);
    return x >= 0 && FontColumnAt(set, italic, x, row) == column ? x : -1;
}

TInkPicture TEditModel::Strip() const
{
    const TInkPicture& font = Fonts[std::size_t(ActiveSet)];
    TInkPicture strip(StripWidth(ActiveSet, Italic), Rows, BackInk(ActiveSet));
    for (int row = 0; row < Rows; ++row)
        for (int x = 0; x < strip.Width; ++x)
            if (const int column = FontColumnAt(ActiveSet, Italic, x, row); column >= 0)
                strip.At(x, row) = font.At(column, row);
    return strip;
}

void TEditModel::LoadRom(const std::vector<std::uint8_t>& rom, const TRelease& release)
{
    // Two pixels a byte, the left one in the high nibble, rows one after
    // the other.
    for (int set = 0; set < 2; ++set) {
        TInkPicture& font = Fonts[std::size_t(set)];
        const int offset = release.FontOffset(FontSet(set));
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; ++x) {
                // In a font 392 wide, x = 3 of row 1 is pixel 395, in byte 197, low nibble. Taking
                // the nibble from x alone relies on an even font width.
                const std::uint8_t byte = rom.at(std::size_t(offset + (y * font.Width + x) / 2));
                font.At(x, y) = x % 2 == 0 ? byte >> 4 : byte & 15;
            }
    }
}

// ---- ROM ---------------------------------------------------------------------

void TEditModel::Open(const std::vector<std::uint8_t>& rom, const TRelease& release)
{
    // A second Open without Close changes nothing. Italic and Pen are not reset below, so they
    // carry over from one ROM to the next.
    if (Editing)
        return;
    LoadRom(rom, release);
    OpenedFonts = Fonts;
    // Remembered from the bytes as opened, because ExpectedRom renews the checksum only if it was
    // right here.
    ChecksumValidAtOpen = ChecksumValid(rom);
    HasHover = false;
    Drawing = false;
    strokeStep_.reset();
    History.clear();
    HistoryIndex = 0;
    CleanIndex = 0;
    ActiveSet = 0;
    CurPos = 0;
    Editing = true;
}

void TEditModel::Close()
{
    if (!Editing)
        return;
    Editing = false;
    HasHover = false;
    Drawing = false;
    strokeStep_.reset();
    History.clear();
    HistoryIndex = 0;
    CleanIndex = 0;
}

// Brings the first uncoded pixel into view after a refused save, if it belongs to the set shown.
// With ten columns in view, strip column 100 scrolls to 95; ScrollTo clamps near the ends.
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

// ---- the scene -------------------------------------------------------------------

void TEditModel::SwitchTo(const TModelScene& scene)
{
    // Set and Italic change before the scroll, so that the position is clamped for the strip now
    // shown.
    ActiveSet = scene.Set;
    Italic = scene.Italic;
    ScrollTo(scene.CurPos);
}

void TEditModel::SelectSet(int set)
{
    // Choosing the set shown shows it at column 0 all the same.
    SwitchTo({set, Italic, 0});
}

void TEditModel::SetItalic(bool italic)
{
    SwitchTo({ActiveSet, italic, CurPos});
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

void TEditModel::Paint()
{
    if (!Editing || !HasHover)
        return;
    const int column = FontColumnAt(ActiveSet, Italic, CurPos + HoverX, HoverY);
    if (column < 0)
        return;  // a margin cell takes no paint
    // A reference into Fonts: the step below must copy the fonts before the pen is written through
    // it, or Before would already hold the change.
    int& ink = Fonts[std::size_t(ActiveSet)].At(column, HoverY);
    if (ink == Pen)
        return;
    TModelStep step{Scene(), Scene(), Fonts, Fonts};
    ink = Pen;
    step.After = Fonts;

    // A held button's change grows the stroke's step while that step is the
    // last one, in the set and view shown, and not saved since.
    if (Drawing && strokeStep_ && *strokeStep_ + 1 == HistoryIndex && CleanIndex != long(HistoryIndex)) {
        // With three steps in the history, a press that paints makes HistoryIndex 4 and
        // strokeStep_ 3; the next move finds 3 + 1 == 4 and grows that step. Scrolling meanwhile
        // does not split the stroke, but a change of set or Italic does.
        TModelStep& grown = History[*strokeStep_];
        if (grown.SceneAfter.Set == ActiveSet && grown.SceneAfter.Italic == Italic) {
            grown.After = Fonts;
            grown.SceneAfter = Scene();
            if (grown.After == grown.Before) {
                // Every pixel is back as the stroke found it: no step.
                History.pop_back();
                // The popped step is the last one: Push cut off any redo steps, and Undo does
                // nothing while Drawing is set.
                --HistoryIndex;
                strokeStep_.reset();
            }
            return;
        }
    }
    Push(std::move(step));
    if (Drawing)
        strokeStep_ = HistoryIndex - 1;
}

void TEditModel::PointerPress(int column, int row)
{
    if (!Editing)
        return;
    Drawing = true;
    strokeStep_.reset();
    HoverX = column;
    HoverY = row;
    HasHover = true;
    Paint();
}

void TEditModel::PointerMove(int column, int row)
{
    HoverX = column;
    HoverY = row;
    HasHover = true;
    if (Drawing)
        Paint();
}

void TEditModel::PointerClick()
{
    // Paints even with no button held, and comes before PointerRelease so that a change still
    // joins the stroke.
    Paint();
}

void TEditModel::PointerRelease()
{
    Drawing = false;
    strokeStep_.reset();
}

void TEditModel::PointerLeave()
{
    // Drawing stays set, so a held button paints again at the next PointerMove.
    HasHover = false;
}

// ---- history --------------------------------------------------------------------

void TEditModel::Push(TModelStep step)
{
    // A new step drops those that could be redone. Saved at 5 and undone to 3, the saved state is
    // among them, so CleanIndex becomes -1, which no HistoryIndex can equal.
    History.resize(HistoryIndex);
    if (CleanIndex > long(HistoryIndex))
        CleanIndex = -1;
    History.push_back(std::move(step));
    HistoryIndex = History.size();
}

void TEditModel::Undo()
{
    // HistoryIndex counts the steps applied: Undo restores the one just below it, Redo the one at
    // it.
    if (Drawing || !Editing || HistoryIndex == 0)
        return;
    const TModelStep& step = History[--HistoryIndex];
    SwitchTo(step.SceneBefore);
    Fonts = step.Before;
}

void TEditModel::Redo()
{
    if (Drawing || !Editing || HistoryIndex == History.size())
        return;
    const TModelStep& step = History[HistoryIndex++];
    SwitchTo(step.SceneAfter);
    Fonts = step.After;
}

// ---- pictures ------------------------------------------------------------------

void TEditModel::Import(const TInkPicture& picture)
{
    // Before and its scene are taken ahead of SwitchTo, so Undo returns to the view the import
    // left. Rows 0-6 go to Main and 7-13 to Yellow; what exceeds a font is ignored, and pixels a
    // smaller picture does not reach keep their ink.
    TModelStep step{Scene(), {0, Italic, 0}, Fonts, Fonts};
    TInkPicture& main = step.After[0];
    TInkPicture& yellow = step.After[1];
    for (int y = 0; y < std::min(picture.Height, Rows); ++y)
        for (int x = 0; x < std::min(picture.Width, main.Width); ++x)
            main.At(x, y) = picture.At(x, y);
    for (int y = Rows; y < std::min(picture.Height, 2 * Rows); ++y)
        for (int x = 0; x < std::min(picture.Width, yellow.Width); ++x)
            yellow.At(x, y - Rows) = picture.At(x, y);
    // The editor shows Main at column 0 whether or not a pixel changed.
    SwitchTo(step.SceneAfter);
    if (step.After == step.Before)
        return;  // no pixel of the document changed: no step
    Fonts = step.After;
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

// Scans Main, then Yellow, row by row. x ^ 1 is the other pixel of the same byte (6 and 7 pair
// up), so PairWithoutCode is true only when neither half has a code.
std::optional<TEditModel::TUncoded> TEditModel::FirstUncoded() const
{
    const TInkFonts& fonts = Fonts;
    for (int set = 0; set < 2; ++set) {
        const TInkPicture& font = fonts[std::size_t(set)];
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
    const TInkFonts& fonts = Fonts;
    for (int set = 0; set < 2; ++set) {
        const TInkPicture& font = fonts[std::size_t(set)];
        const int offset = release.FontOffset(FontSet(set));
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < font.Width; x += 2) {
                // Left 10 and right 3 make 0xA3. An uncoded pixel counts as 0 here, so callers
                // check HasUncoded first when they compare a save.
                const int left = InkCode(font.At(x, y)).value_or(0);
                const int right = InkCode(font.At(x + 1, y)).value_or(0);
                base.at(std::size_t(offset + (y * font.Width + x) / 2)) = std::uint8_t(left << 4 | right);
            }
    }
    // Comes after the pixels, since they may change the sum; otherwise the base's own checksum
    // bytes stay.
    if (ChecksumValidAtOpen)
        SetHeaderChecksum(base);
    return base;
}

// Lays the fonts out as Import reads them, so importing the result unchanged adds no step.
TInkPicture TEditModel::ExchangePicture() const
{
    const TInkFonts& fonts = Fonts;
    TInkPicture picture(392, 2 * Rows, 1);  // opaque black where Yellow ends
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < fonts[0].Width; ++x)
            picture.At(x, y) = fonts[0].At(x, y);
        for (int x = 0; x < fonts[1].Width; ++x)
            picture.At(x, y + Rows) = fonts[1].At(x, y);
    }
    return picture;
}
