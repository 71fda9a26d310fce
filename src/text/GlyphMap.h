// Glyph maps: which font columns of one font set form which character.
//
// A map is stored in the BMFont text format: lines of a tag followed by
// key=value pairs, strings in double quotes. The map names its set with
// `info face="Main"` or `"Yellow"`; each `char` gives a Unicode code point,
// the first font column x and the glyph's width in columns (all 7 rows), how
// far the pen moves after it (xadvance) and where it is drawn from the pen
// (xoffset). `kerning` lines move the pen by `amount` pixels between a pair.
// The page picture a map names is written for other tools' sake only: pixels
// always come from the font set's bitmap in the ROM, and the reader never
// opens the picture.
#pragma once

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

#include <QString>

#include <array>
#include <bitset>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// One character of a map. Columns count from 0 at the left of the set's
// font bitmap; the glyph covers columns X .. X + Width - 1 of all 7 rows.
struct TGlyph {
    char32_t Id = 0;    // Unicode scalar value
    int X = 0;          // first font column
    int Width = 0;      // columns; 0 for a glyph that draws nothing (space)
    int XAdvance = 0;   // pixels the pen moves after the glyph, >= 0
    int XOffset = 0;    // pixels from the pen to the glyph's first column
    friend bool operator==(const TGlyph&, const TGlyph&) = default;
};

// The line height a map has when its file gives none, and the least one a
// map holds (a glyph is 7 rows high).
constexpr int DefaultLineHeight = 8;
constexpr int MinLineHeight = FontHeight;

// The bounds of every number a map holds, to what a 7-row set can mean. A
// file outside them is refused at its line, and a map in memory never holds
// more, so that no sum in measuring or rendering can overflow: a line of
// 16 Mi characters moves the pen by at most 2^35 pixels either way, well
// inside 64-bit arithmetic.
constexpr int MaxLineHeight = 1024;
constexpr int MaxXAdvance = 1024;         // 0 .. MaxXAdvance
constexpr int MinXOffset = -1024;
constexpr int MaxXOffset = 1024;
constexpr int MinKerningAmount = -1024;   // a kerning's amount
constexpr int MaxKerningAmount = 1024;

// True for a Unicode scalar value: 0 .. 0x10FFFF without the surrogates
// 0xD800 .. 0xDFFF. The only ids a map holds.
bool IsScalarValue(long long codePoint);

// What is wrong with `glyph` as a glyph of `set`, as the text after
// "FILE:LINE: " in a refused map ("width is negative", ...), or an empty
// string when nothing is: the id is not a scalar value, X is negative,
// Width or XAdvance is negative, XAdvance is over MaxXAdvance, XOffset is
// outside MinXOffset .. MaxXOffset ("xadvance=65535 is out of range (0 to
// 1024)"), or X + Width reaches past the set's width.
std::string GlyphFault(FontSet set, const TGlyph& glyph);

class TGlyphMap {
public:
    using TPair = std::pair<char32_t, char32_t>;   // (first, second)

    explicit TGlyphMap(FontSet set = FontSet::Main) : set_(set) {}

    // The set whose font bitmap the glyphs' columns are in; fixed for a map.
    FontSet Set() const { return set_; }

    // Pixels from one line's top row to the next line's; always
    // MinLineHeight .. MaxLineHeight (SetLineHeight brings a value outside
    // to the nearer bound).
    int LineHeight() const { return lineHeight_; }
    void SetLineHeight(int lineHeight);

    // The glyph with this code point, or nullptr.
    const TGlyph* Find(char32_t id) const
    {
        if (id < LowIds)
            return low_[id].Id == id ? &low_[id] : nullptr;
        return FindAbove(id);
    }
    bool Contains(char32_t id) const { return Find(id) != nullptr; }
    // Every glyph, in id order.
    const std::map<char32_t, TGlyph>& Glyphs() const { return glyphs_; }
    int GlyphCount() const { return int(glyphs_.size()); }

    // Adds the glyph, or replaces the one with the same id. A glyph with a
    // GlyphFault throws EInputError with that text and leaves the map as it was.
    void SetGlyph(const TGlyph& glyph);
    // Removes the glyph with this id and every kerning that names it; false
    // when there was none.
    bool RemoveGlyph(char32_t id);

    // The pen's move between `first` and `second` (drawn in that order), 0
    // when the map has no kerning for the pair.
    int Kerning(char32_t first, char32_t second) const
    {
        if (kernings_.empty() || (first < LowIds && !kernedFirsts_[first]))
            return 0;
        return KerningOf(first, second);
    }
    // Sets the pair's amount; an amount of 0 removes the pair. Ids that are
    // not scalar values and an amount outside MinKerningAmount ..
    // MaxKerningAmount throw EInputError. A pair may name ids the map has
    // no glyph for (a file may list kernings before or without the chars).
    void SetKerning(char32_t first, char32_t second, int amount);
    // Every kerning with a non-zero amount, in (first, second) order.
    const std::map<TPair, int>& Kernings() const { return kernings_; }

    friend bool operator==(const TGlyphMap&, const TGlyphMap&) = default;

private:
    FontSet set_;
    int lineHeight_ = DefaultLineHeight;
    // What Find and Kerning look up most, for text in Latin letters: the
    // glyphs with ids below LowIds (a copy of those in glyphs_; an entry
    // without a glyph has the id NoLowGlyph, which no id equals), and which
    // ids below LowIds begin a kerning pair. Kept by every change of glyphs_
    // and kernings_; measuring a script looks a glyph up for every
    // character.
    static constexpr char32_t LowIds = 256;
    const TGlyph* FindAbove(char32_t id) const;
    int KerningOf(char32_t first, char32_t second) const;
    void SyncLow(char32_t id);
    void SyncKerned(char32_t first);

    std::map<char32_t, TGlyph> glyphs_;
    std::map<TPair, int> kernings_;
    static constexpr char32_t NoLowGlyph = 0xFFFFFFFF;
    static constexpr std::array<TGlyph, LowIds> NoLowGlyphs()
    {
        std::array<TGlyph, LowIds> none{};
        for (TGlyph& glyph : none)
            glyph.Id = NoLowGlyph;
        return none;
    }
    std::array<TGlyph, LowIds> low_ = NoLowGlyphs();
    std::bitset<LowIds> kernedFirsts_;
};

// Reading. `name` is the file as the caller names it in messages. A refused
// map throws EInputError "NAME:LINE: what is wrong" (LINE counted from 1);
// a map that names no set is refused at its info line, or line 1 when it has
// none. Tags and keys come in any order, unknown tags and keys are ignored,
// CRLF line ends, blank lines and a UTF-8 byte order mark at the start are
// accepted, and `face` names Main or Yellow in any case. A quoted value ends
// at the first quote followed by a blank or the line's end, so it may hold
// quotes (letter="""). The keys a map uses (char id, x, width, xadvance,
// xoffset; common lineHeight; kerning first, second, amount) must be
// integers within their bounds (above; x and width within the set, id a
// scalar value): "NAME:LINE: xadvance=65535 is out of range (0 to 1024)",
// a number too long for any integer included. A repeated char id is
// refused; a repeated kerning pair takes the last amount.
//
// A map made for another page layout is refused at the key that says so:
// char y other than 0, height other than 7, page other than 0; common pages
// other than 1, packed=1, scaleW or scaleH other than the set's page
// ("height=4, but the glyphs of this set are 7 rows high"). The XML, JSON and
// binary forms of BMFont are refused as such, without a line: "NAME: this is
// the XML form of BMFont; save the map in the text form". Values quoted in a
// message show control characters escaped ("\x00").
TGlyphMap ParseGlyphMap(std::string_view bytes, const QString& name);
// ParseGlyphMap of the file's content, `path` as the name: read to its end
// whatever kind of file it is (a pipe, "<(...)"), at most 16 MiB. A file that
// cannot be read throws EFileError.
TGlyphMap ReadGlyphMap(const QString& path);

// The map's text as WriteGlyphMap writes it, with `pageFile` as the page's
// file name: info, common, page, chars (in id order), and kernings (in pair
// order) when there are any. LF line ends, ending in a newline.
std::string GlyphMapText(const TGlyphMap& map, const QString& pageFile);

// Writes the map to `mapPath` and the set's whole font bitmap as a PNG to
// PagePicturePath(mapPath) (PagePicture: its exact colours, the background
// transparent), each through a temporary
// file that replaces the target only when complete. The picture is written
// first, so a map never names a picture that failed. `fontBitmap` is the
// set's font bitmap (FontSetLayout(map.Set()).Width x 7; another size throws
// EInternalError). A failed write throws EFileError; a page file name with a
// double quote, which the format cannot hold, throws EInputError.
void WriteGlyphMap(const TGlyphMap& map, const TBitmap32& fontBitmap, const QString& mapPath);

// The page picture of a set's font bitmap: every pixel's colour as it is;
// pixels of the set's background colour (red, green and blue compared) get
// alpha 0, every other pixel alpha 255, so that other tools that draw BMFont
// text draw only the ink.
TBitmap32 PagePicture(FontSet set, const TBitmap32& fontBitmap);

// Where a map's page picture goes: `mapPath` with its last suffix replaced by
// ".png" (MAP.fnt -> MAP.png; a name without a suffix gets ".png" added).
QString PagePicturePath(const QString& mapPath);

// A set's map beside its ROM: the ROM's name without its last suffix, then
// ".main.fnt" or ".yellow.fnt" (dir/game.rom -> dir/game.main.fnt). The
// folder part stays as the caller gave it.
QString DefaultGlyphMapPath(const QString& romPath, FontSet set);
