#include "GlyphMap.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"
#include "fontdata/Hex.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

namespace {

// A map file larger than this is refused before it is read: a full map of
// both sets is a few tens of kilobytes.
constexpr std::int64_t MaxGlyphMapBytes = 16 * 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of a map file: its tag and its key=value pairs (quotes taken off
// string values), as written: views into the file's bytes, which outlive
// the reading, so that a line costs no copy of its text.
struct TMapLine {
    int Number = 0;   // 1-based
    std::string_view Tag;
    std::vector<std::pair<std::string_view, std::string_view>> Pairs;

    // The value of the last pair with this key, or nothing.
    std::optional<std::string> Value(std::string_view key) const
    {
        for (auto it = Pairs.rbegin(); it != Pairs.rend(); ++it)
            if (it->first == key)
                return std::string(it->second);
        return std::nullopt;
    }
};

// Splits `text` (one line, line end removed) into tag and pairs; false when it
// is not a tag followed by key=value pairs. A value is a double-quoted string
// or a run of non-blank characters without quotes. The format has no
// escapes: a quoted value ends at the first quote followed by a blank or the
// line's end, so letter=""" holds one quote.
bool SplitMapLine(std::string_view text, TMapLine& line)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    const std::size_t tagStart = i;
    while (i < n && !IsBlank(text[i])) {
        if (text[i] == '=' || text[i] == '"')
            return false;
        ++i;
    }
    line.Tag = text.substr(tagStart, i - tagStart);
    for (;;) {
        skipBlanks();
        if (i == n)
            return true;
        const std::size_t keyStart = i;
        while (i < n && text[i] != '=' && !IsBlank(text[i])) {
            if (text[i] == '"')
                return false;
            ++i;
        }
        if (i == n || text[i] != '=' || i == keyStart)
            return false;
        const std::string_view key = text.substr(keyStart, i - keyStart);
        ++i;   // '='
        std::string_view value;
        if (i < n && text[i] == '"') {
            std::size_t close = i;
            do {
                close = text.find('"', close + 1);
                if (close == std::string_view::npos)
                    return false;
            } while (close + 1 < n && !IsBlank(text[close + 1]));
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < n && !IsBlank(text[i])) {
                if (text[i] == '"')
                    return false;
                ++i;
            }
            value = text.substr(valueStart, i - valueStart);
        }
        line.Pairs.emplace_back(key, value);
    }
}

// A value as a message shows it: control characters (and DEL) as \xNN, so
// that a NUL neither cuts the message short nor a byte moves the terminal.
std::string Shown(std::string_view s)
{
    std::string shown;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            shown += "\\x";
            shown += HexDigit(b >> 4);
            shown += HexDigit(b);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string Quoted(const std::string& s) { return '"' + Shown(s) + '"'; }

// The bounds a key's integer must keep.
struct TRange {
    long long Least, Most;
};

// The other forms of BMFont, recognised by how they begin (after a byte
// order mark and blanks): the binary form's "BMF" and version byte 3, an
// XML tag, a JSON object. Nothing for anything else.
const char* OtherBmFontForm(std::string_view bytes)
{
    if (bytes.starts_with(std::string_view("BMF\x03", 4)))
        return "binary";
    std::size_t i = 0;
    while (i < bytes.size() && (IsBlank(bytes[i]) || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<')
        return "XML";
    if (i < bytes.size() && bytes[i] == '{')
        return "JSON";
    return nullptr;
}

class TMapReader {
public:
    TMapReader(std::string_view bytes, const QString& name) : name_(name.toStdString())
    {
        constexpr std::string_view bom = "\xEF\xBB\xBF";
        if (bytes.starts_with(bom))
            bytes.remove_prefix(bom.size());
        if (const char* form = OtherBmFontForm(bytes))
            throw EInputError(name_ + ": this is the " + form + " form of BMFont; save the map in the text form");
        int number = 0;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos)
                end = bytes.size();
            std::string_view text = bytes.substr(start, end - start);
            start = end + 1;
            ++number;
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            std::size_t first = 0;
            while (first < text.size() && IsBlank(text[first]))
                ++first;
            if (first == text.size())
                continue;   // blank line
            TMapLine line;
            line.Number = number;
            if (!SplitMapLine(text, line))
                Fail(number, "the line is not a tag followed by key=value pairs");
            // Every line is checked; only those the reader reads are kept, so
            // that a map of lines no reader uses costs no memory for them.
            if (line.Tag == "info" || line.Tag == "common" || line.Tag == "char" || line.Tag == "kerning")
                lines_.push_back(std::move(line));
        }
    }

    TGlyphMap Read()
    {
        TGlyphMap map(ReadSet());
        for (const TMapLine& line : lines_) {
            if (line.Tag == "common") {
                ReadCommon(line, map.Set());
                if (line.Value("lineHeight"))
                    map.SetLineHeight(Int(line, "lineHeight", {MinLineHeight, MaxLineHeight}));
            } else if (line.Tag == "char") {
                ReadChar(line, map);
            } else if (line.Tag == "kerning") {
                const char32_t first = Id(line, "first");
                const char32_t second = Id(line, "second");
                map.SetKerning(first, second, Int(line, "amount", {MinKerningAmount, MaxKerningAmount}));
            }
        }
        return map;
    }

private:
    [[noreturn]] void Fail(int line, const std::string& what) const
    {
        throw EInputError(name_ + ':' + std::to_string(line) + ": " + what);
    }

    // The set the first info line names.
    FontSet ReadSet() const
    {
        // Only the first info line decides: the loop returns or fails there, and later ones are
        // not looked at.
        for (const TMapLine& line : lines_) {
            if (line.Tag != "info")
                continue;
            const std::optional<std::string> face = line.Value("face");
            if (!face)
                Fail(line.Number, "info has no face naming the Main or Yellow set");
            const QString set = QString::fromStdString(*face);
            if (set.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
                return FontSet::Main;
            if (set.compare(QLatin1String("Yellow"), Qt::CaseInsensitive) == 0)
                return FontSet::Yellow;
            Fail(line.Number, "face " + Quoted(*face) + " is not Main or Yellow");
        }
        Fail(1, "no info face= names the Main or Yellow set");
    }

    [[noreturn]] void OutOfRange(const TMapLine& line, const char* key, std::string_view value, TRange range) const
    {
        Fail(line.Number, std::string(key) + '=' + Shown(value) + " is out of range (" + std::to_string(range.Least)
                              + " to " + std::to_string(range.Most) + ")");
    }

    // The value of a key the line must have, as an integer; nothing when it
    // is one with more digits than any integer holds (the text in `text`).
    std::optional<long long> Parse(const TMapLine& line, const char* key, std::string& text) const
    {
        const std::optional<std::string> value = line.Value(key);
        if (!value)
            Fail(line.Number, std::string(line.Tag) + " has no " + key);
        text = *value;
        long long result = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
        const bool whole = !text.empty() && end == text.data() + text.size();
        if (whole && error == std::errc::result_out_of_range)
            return std::nullopt;
        if (!whole || error != std::errc())
            Fail(line.Number, std::string(key) + ' ' + Quoted(text) + " is not an integer");
        return result;
    }

    // The integer value of a key the line must have, within `range`. A
    // negative value where the least is 0 is "KEY is negative", as the
    // glyph's own check says.
    int Int(const TMapLine& line, const char* key, TRange range) const
    {
        std::string text;
        const std::optional<long long> value = Parse(line, key, text);
        if (value && *value < 0 && range.Least == 0)
            Fail(line.Number, std::string(key) + " is negative");
        if (!value || *value < range.Least || *value > range.Most)
            OutOfRange(line, key, text, range);
        return int(*value);
    }

    char32_t Id(const TMapLine& line, const char* key) const
    {
        std::string text;
        const std::optional<long long> value = Parse(line, key, text);
        if (!value)
            OutOfRange(line, key, text, {0, 0x10FFFF});
        if (!IsScalarValue(*value))
            Fail(line.Number, std::string(key) + ' ' + std::to_string(*value) + " is not a Unicode scalar value");
        return char32_t(*value);
    }

    // A key the line may have that, when given, must be `expected`: else
    // the map was made for another page layout and `why` says how.
    void Expect(const TMapLine& line, const char* key, long long expected, const std::string& why) const
    {
        if (!line.Value(key))
            return;
        std::string text;
        const std::optional<long long> value = Parse(line, key, text);
        if (!value || *value != expected)
            Fail(line.Number, std::string(key) + '=' + Shown(text) + ", but " + why);
    }

    // The page layout a common line gives must be the set's one page.
    void ReadCommon(const TMapLine& line, FontSet set) const
    {
        const TFontSetLayout& layout = FontSetLayout(set);
        const std::string page = "the " + std::string(layout.Name) + " set's page is " + std::to_string(layout.Width)
                                 + " x " + std::to_string(FontHeight) + " pixels";
        Expect(line, "scaleW", layout.Width, page);
        Expect(line, "scaleH", FontHeight, page);
        Expect(line, "pages", 1, "the glyphs of this set are on one page");
        Expect(line, "packed", 0, "the glyphs of this set are not packed into colour channels");
    }

    void ReadChar(const TMapLine& line, TGlyphMap& map)
    {
        for (const char* key : {"id", "x", "width", "xadvance"})
            if (!line.Value(key))
                Fail(line.Number, std::string("char has no ") + key);
        const int setWidth = FontSetLayout(map.Set()).Width;
        TGlyph glyph;
        glyph.Id = Id(line, "id");
        glyph.X = Int(line, "x", {0, setWidth});
        glyph.Width = Int(line, "width", {0, setWidth});
        glyph.XAdvance = Int(line, "xadvance", {0, MaxXAdvance});
        if (line.Value("xoffset"))
            glyph.XOffset = Int(line, "xoffset", {MinXOffset, MaxXOffset});
        Expect(line, "y", 0, "the glyphs of this set start at row 0");
        Expect(line, "height", FontHeight, "the glyphs of this set are 7 rows high");
        Expect(line, "page", 0, "the glyphs of this set are on page 0");
        const std::string fault = GlyphFault(map.Set(), glyph);
        if (!fault.empty())
            Fail(line.Number, fault);
        const auto [it, added] = firstLines_.emplace(glyph.Id, line.Number);
        if (!added)
            Fail(line.Number, "char id " + std::to_string(glyph.Id) + " is given twice (first at line " +
                                  std::to_string(it->second) + ")");
        map.SetGlyph(glyph);
    }

    std::string name_;
    std::vector<TMapLine> lines_;
    std::map<char32_t, int> firstLines_;   // id -> line of its char
};

// `path` without the last suffix of its file name (a leading dot is part of
// the name, not a suffix); the folder part stays as given.
QString WithoutLastSuffix(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before nameStart belongs to a folder, and one exactly at nameStart is a leading dot;
    // both leave the path whole. "dir.v1/font" stays as it is, while "a/b.main.fnt" becomes
    // "a/b.main".
    return dot > nameStart ? path.left(dot) : path;
}

} // namespace

bool IsScalarValue(long long codePoint)
{
    // The excluded range holds the UTF-16 surrogates, which are code points but not characters.
    // The parameter is wide and signed so that numbers from a file can be tested before they are
    // narrowed.
    return codePoint >= 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

std::string GlyphFault(FontSet set, const TGlyph& glyph)
{
    if (!IsScalarValue(glyph.Id))
        return "id " + std::to_string(glyph.Id) + " is not a Unicode scalar value";
    if (glyph.X < 0)
        return "x is negative";
    if (glyph.Width < 0)
        return "width is negative";
    if (glyph.XAdvance < 0)
        return "xadvance is negative";
    if (glyph.XAdvance > MaxXAdvance)
        return "xadvance=" + std::to_string(glyph.XAdvance) + " is out of range (0 to " + std::to_string(MaxXAdvance)
               + ")";
    if (glyph.XOffset < MinXOffset || glyph.XOffset > MaxXOffset)
        return "xoffset=" + std::to_string(glyph.XOffset) + " is out of range (" + std::to_string(MinXOffset) + " to "
               + std::to_string(MaxXOffset) + ")";
    const TFontSetLayout& layout = FontSetLayout(set);
    const long long end = (long long)glyph.X + glyph.Width;
    if (end > layout.Width)
        return "x + width (" + std::to_string(end) + ") reaches past the " + layout.Name + " set's " +
               std::to_string(layout.Width) + " columns";
    return {};
}

void TGlyphMap::SetLineHeight(int lineHeight)
{
    lineHeight_ = std::clamp(lineHeight, MinLineHeight, MaxLineHeight);
}

const TGlyph* TGlyphMap::FindAbove(char32_t id) const
{
    const auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void TGlyphMap::SetGlyph(const TGlyph& glyph)
{
    const std::string fault = GlyphFault(set_, glyph);
    if (!fault.empty())
        throw EInputError(fault);
    glyphs_[glyph.Id] = glyph;
    SyncLow(glyph.Id);
}

bool TGlyphMap::RemoveGlyph(char32_t id)
{
    if (glyphs_.erase(id) == 0)
        return false;
    SyncLow(id);
    std::erase_if(kernings_, [id](const auto& kerning) {
        return kerning.first.first == id || kerning.first.second == id;
    });
    for (char32_t first = 0; first < LowIds; ++first)
        SyncKerned(first);
    return true;
}

int TGlyphMap::KerningOf(char32_t first, char32_t second) const
{
    const auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0 : it->second;
}

void TGlyphMap::SetKerning(char32_t first, char32_t second, int amount)
{
    for (const char32_t id : {first, second})
        if (!IsScalarValue(id))
            throw EInputError("id " + std::to_string(id) + " is not a Unicode scalar value");
    if (amount < MinKerningAmount || amount > MaxKerningAmount)
        throw EInputError("amount=" + std::to_string(amount) + " is out of range (" + std::to_string(MinKerningAmount)
                          + " to " + std::to_string(MaxKerningAmount) + ")");
    if (amount == 0)
        kernings_.erase({first, second});
    else
        kernings_[{first, second}] = amount;
    SyncKerned(first);
}

void TGlyphMap::SyncLow(char32_t id)
{
    if (id >= LowIds)
        return;
    const auto it = glyphs_.find(id);
    low_[id] = it != glyphs_.end() ? it->second : TGlyph{NoLowGlyph};
}

void TGlyphMap::SyncKerned(char32_t first)
{
    if (first >= LowIds)
        return;
    const auto it = kernings_.lower_bound({first, 0});
    kernedFirsts_[first] = it != kernings_.end() && it->first.first == first;
}

TGlyphMap ParseGlyphMap(std::string_view bytes, const QString& name)
{
    return TMapReader(bytes, name).Read();
}

TGlyphMap ReadGlyphMap(const QString& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileToEnd(path, MaxGlyphMapBytes);
    return ParseGlyphMap(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

std::string GlyphMapText(const TGlyphMap& map, const QString& pageFile)
{
    const TFontSetLayout& layout = FontSetLayout(map.Set());
    std::string text;
    // Of the info and common fields, ParseGlyphMap takes back only face and lineHeight; the rest
    // are fixed or follow from the set.
    text += "info face=\"" + std::string(layout.Name) +
            "\" size=7 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 "
            "spacing=0,0\n";
    text += "common lineHeight=" + std::to_string(map.LineHeight()) + " base=7 scaleW=" +
            std::to_string(layout.Width) + " scaleH=7 pages=1 packed=0\n";
    text += "page id=0 file=\"" + pageFile.toStdString() + "\"\n";
    text += "chars count=" + std::to_string(map.GlyphCount()) + '\n';
    // The id, x, width, xoffset and xadvance written here are the keys ReadChar reads, so a rename
    // has to be made in both places. The other keys are constant, as a glyph has no vertical
    // position of its own.
    for (const auto& [id, glyph] : map.Glyphs())
        text += "char id=" + std::to_string(id) + " x=" + std::to_string(glyph.X) + " y=0 width=" +
                std::to_string(glyph.Width) + " height=7 xoffset=" + std::to_string(glyph.XOffset) +
                " yoffset=0 xadvance=" + std::to_string(glyph.XAdvance) + " page=0 chnl=15\n";
    // Without pairs the whole kernings section is left out, including its count line.
    if (!map.Kernings().empty()) {
        text += "kernings count=" + std::to_string(map.Kernings().size()) + '\n';
        for (const auto& [pair, amount] : map.Kernings())
            text += "kerning first=" + std::to_string(pair.first) + " second=" + std::to_string(pair.second) +
                    " amount=" + std::to_string(amount) + '\n';
    }
    return text;
}

void WriteGlyphMap(const TGlyphMap& map, const TBitmap32& fontBitmap, const QString& mapPath)
{
    const TFontSetLayout& layout = FontSetLayout(map.Set());
    if (fontBitmap.Width() != layout.Width || fontBitmap.Height() != FontHeight)
        throw EInternalError("The font bitmap given for the page picture is not the " + std::string(layout.Name) +
                             " set's");
    const QString pagePath = PagePicturePath(mapPath);
    const QString pageFile = QFileInfo(pagePath).fileName();
    // The reader takes a quote as the end of the string; such a name could
    // not be read back.
    if (pageFile.contains(QLatin1Char('"')))
        throw EInputError("A glyph map's file name cannot contain a double quote");
    // The set's colours exact, alpha kept apart (the shared PNG writer).
    WritePngFile(pagePath, PagePicture(map.Set(), fontBitmap));
    const std::string text = GlyphMapText(map, pageFile);
    WriteWholeFile(mapPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TBitmap32 PagePicture(FontSet set, const TBitmap32& fontBitmap)
{
    const TColor32 back = FontSetLayout(set).BackColor;
    TBitmap32 page(fontBitmap.Width(), fontBitmap.Height());
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const TColor32 rgb = fontBitmap.Pixel(x, y) & 0x00FFFFFF;
            page.SetPixel(x, y, rgb == (back & 0x00FFFFFF) ? rgb : rgb | 0xFF000000);
        }
    return page;
}

QString PagePicturePath(const QString& mapPath)
{
    // The picture gets the map's folder and base name: "fonts/a.main.fnt" gives
    // "fonts/a.main.png".
    return WithoutLastSuffix(mapPath) + QLatin1String(".png");
}

QString DefaultGlyphMapPath(const QString& romPath, FontSet set)
{
    // Separate suffixes keep the two sets of one ROM apart: "game.bin" gives "game.main.fnt" and
    // "game.yellow.fnt". As PagePicturePath removes only the last suffix, their pictures differ as
    // well.
    const QLatin1String suffix(set == FontSet::Main ? ".main.fnt" : ".yellow.fnt");
    return WithoutLastSuffix(romPath) + suffix;
}
