/*
 * Reads glyph maps from lines of key=value text, keeps their glyphs and kernings within the set's
 * limits, and writes them back as text beside a PNG page picture. Reading takes two passes: the
 * lines are split first, then the set is taken from the info line, because a glyph can only be
 * checked against a known set. GlyphFault holds the glyph limits for both the reader, which adds
 * file name and line number, and SetGlyph. A faulty line throws, so a caller never receives a
 * half-read map.
 */
#include "GlyphMap.h"

#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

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
// string values), as written.
struct TMapLine {
    int Number = 0;   // 1-based
    std::string Tag;
    // Repeated keys are kept in file order, and Value searches from the back: "x=1 x=2" gives 2.
    std::vector<std::pair<std::string, std::string>> Pairs;

    // The value of the last pair with this key, or nothing.
    std::optional<std::string> Value(std::string_view key) const
    {
        for (auto it = Pairs.rbegin(); it != Pairs.rend(); ++it)
            if (it->first == key)
                return it->second;
        return std::nullopt;
    }
};

// Splits `text` (one line, line end removed) into tag and pairs; false when it
// is not a tag followed by key=value pairs. A value is a double-quoted string
// (no escapes, as the format has none) or a run of non-blank characters
// without quotes.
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
        // Catches a line that starts with a pair instead of a tag, such as "id=65 x=7".
        if (text[i] == '=' || text[i] == '"')
            return false;
        ++i;
    }
    line.Tag = std::string(text.substr(tagStart, i - tagStart));
    for (;;) {
        skipBlanks();
        // Reached straight after the tag too, so a tag without pairs is a valid line.
        if (i == n)
            return true;
        const std::size_t keyStart = i;
        while (i < n && text[i] != '=' && !IsBlank(text[i])) {
            if (text[i] == '"')
                return false;
            ++i;
        }
        // No blank may stand before '=': in "x = 5" the key ends at the blank and the line is
        // refused. An empty key, as in "=5", is refused as well.
        if (i == n || text[i] != '=' || i == keyStart)
            return false;
        std::string key(text.substr(keyStart, i - keyStart));
        ++i;   // '='
        std::string value;
        if (i < n && text[i] == '"') {
            // The search starts after the opening quote, so blanks and '=' inside the quotes
            // belong to the value.
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            value = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
            // A closing quote must be followed by a blank or the line's end, so a="b"c=1 is
            // refused.
            if (i < n && !IsBlank(text[i]))
                return false;
        } else {
            // Only blanks and quotes matter here: "a=b=c" gives the value "b=c", and "a=" gives an
            // empty value, which Integer refuses later if a number is wanted.
            const std::size_t valueStart = i;
            while (i < n && !IsBlank(text[i])) {
                if (text[i] == '"')
                    return false;
                ++i;
            }
            value = std::string(text.substr(valueStart, i - valueStart));
        }
        line.Pairs.emplace_back(std::move(key), std::move(value));
    }
}

std::string Quoted(const std::string& s) { return '"' + s + '"'; }

class TMapReader {
public:
    TMapReader(std::string_view bytes, const QString& name) : name_(name.toStdString())
    {
        // Counts blank lines too, so the numbers in messages agree with a text editor's.
        int number = 0;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            // The last line may lack its line end. Then start becomes size + 1 below and the loop
            // stops.
            if (end == std::string_view::npos)
                end = bytes.size();
            std::string_view text = bytes.substr(start, end - start);
            start = end + 1;
            ++number;
            // Lets files with CR LF line ends read like those with LF alone.
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            std::size_t first = 0;
            while (first < text.size() && IsBlank(text[first]))
                ++first;
            if (first == text.size())
                continue;   // blank line
            TMapLine line;
            line.Number = number;
            // Lines with tags that Read passes over must have this form too.
            if (!SplitMapLine(text, line))
                Fail(number, "the line is not a tag followed by key=value pairs");
            lines_.push_back(std::move(line));
        }
    }

    TGlyphMap Read()
    {
        // The set comes first, wherever its info line stands, because ReadChar checks columns
        // against map.Set().
        TGlyphMap map(ReadSet());
        // Tags not named here are skipped, so the counts in "chars" and "kernings" lines are not
        // compared with the lines that follow.
        for (const TMapLine& line : lines_) {
            if (line.Tag == "common") {
                // The key is optional. A value that is too small is raised by SetLineHeight, not
                // refused.
                if (line.Value("lineHeight"))
                    map.SetLineHeight(Int(line, "lineHeight"));
            } else if (line.Tag == "char") {
                ReadChar(line, map);
            } else if (line.Tag == "kerning") {
                // Neither id needs a glyph in the map. A repeated pair is no error, unlike a
                // repeated char: the later amount replaces the earlier one, and an amount of 0
                // removes the pair.
                const char32_t first = Id(line, "first");
                const char32_t second = Id(line, "second");
                map.SetKerning(first, second, Int(line, "amount"));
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

    // The integer value of a key the line must have.
    long long Integer(const TMapLine& line, const char* key) const
    {
        const std::optional<std::string> value = line.Value(key);
        if (!value)
            Fail(line.Number, line.Tag + " has no " + key);
        std::string_view text = *value;
        long long result = 0;
        // from_chars accepts neither leading blanks nor a plus sign, and it stops at the first
        // character that does not fit. The comparison of end with the text's end therefore refuses
        // "12a" and "7.0", where a number was read but something is left over.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            Fail(line.Number, std::string(key) + ' ' + Quoted(*value) + " is not an integer");
        return result;
    }

    int Int(const TMapLine& line, const char* key) const
    {
        // Reading into the wider type first lets 3000000000 be reported as out of range instead of
        // as no integer.
        const long long value = Integer(line, key);
        if (value < INT_MIN || value > INT_MAX)
            Fail(line.Number, std::string(key) + ' ' + std::to_string(value) + " is out of range");
        return int(value);
    }

    char32_t Id(const TMapLine& line, const char* key) const
    {
        // Checked before narrowing: 4294967361 would otherwise turn into 65 and pass as the letter
        // A.
        const long long value = Integer(line, key);
        if (!IsScalarValue(value))
            Fail(line.Number, std::string(key) + ' ' + std::to_string(value) + " is not a Unicode scalar value");
        return char32_t(value);
    }

    void ReadChar(const TMapLine& line, TGlyphMap& map)
    {
        // Looks for the needed keys before parsing any value, so a missing key is reported ahead
        // of a malformed one.
        for (const char* key : {"id", "x", "width", "xadvance"})
            if (!line.Value(key))
                Fail(line.Number, std::string("char has no ") + key);
        TGlyph glyph;
        glyph.Id = Id(line, "id");
        glyph.X = Int(line, "x");
        glyph.Width = Int(line, "width");
        glyph.XAdvance = Int(line, "xadvance");
        if (line.Value("xoffset"))
            glyph.XOffset = Int(line, "xoffset");
        // SetGlyph makes the same check, but its message could not name the line.
        const std::string fault = GlyphFault(map.Set(), glyph);
        if (!fault.empty())
            Fail(line.Number, fault);
        // emplace leaves an existing entry alone, so on a repeat it->second still holds the line
        // of the first char. Without this test SetGlyph would silently replace the earlier glyph.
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

// The page picture as PNG bytes, the set's colours exact (alpha kept apart).
std::vector<std::uint8_t> PngBytes(const TBitmap32& picture)
{
    const QImage image = ToQImage(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device that is open for writing; what it writes lands in bytes.
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw EInternalError("The page picture cannot be encoded as PNG");
    return {bytes.begin(), bytes.end()};
}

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

// Returns the first fault found, or an empty string for a glyph that fits. Width 0 is allowed,
// which the space added by detection relies on, and XOffset is not limited here.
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
    const TFontSetLayout& layout = FontSetLayout(set);
    // Added in long long because two large int values could overflow int.
    const long long end = (long long)glyph.X + glyph.Width;
    // end is exclusive, so a glyph may finish exactly at the set's last column.
    if (end > layout.Width)
        return "x + width (" + std::to_string(end) + ") reaches past the " + layout.Name + " set's " +
               std::to_string(layout.Width) + " columns";
    return {};
}

void TGlyphMap::SetLineHeight(int lineHeight)
{
    lineHeight_ = lineHeight < MinLineHeight ? MinLineHeight : lineHeight;
}

const TGlyph* TGlyphMap::Find(char32_t id) const
{
    const auto it = glyphs_.find(id);
    // The pointer leads into glyphs_, so it must not be kept past the removal of that glyph.
    return it == glyphs_.end() ? nullptr : &it->second;
}

void TGlyphMap::SetGlyph(const TGlyph& glyph)
{
    // Checked before storing, so a refused glyph leaves the map as it was. A glyph with the same
    // id is replaced.
    const std::string fault = GlyphFault(set_, glyph);
    if (!fault.empty())
        throw EInputError(fault);
    glyphs_[glyph.Id] = glyph;
}

bool TGlyphMap::RemoveGlyph(char32_t id)
{
    if (glyphs_.erase(id) == 0)
        return false;
    // Drops the pairs with this id on either side, so a glyph added later under the same id does
    // not inherit old kerning. An id without a glyph has already returned above, and its pairs
    // stay.
    std::erase_if(kernings_, [id](const auto& kerning) {
        return kerning.first.first == id || kerning.first.second == id;
    });
    return true;
}

int TGlyphMap::Kerning(char32_t first, char32_t second) const
{
    const auto it = kernings_.find({first, second});
    // A pair that is not stored counts as 0, which matches SetKerning, where setting 0 erases the
    // pair.
    return it == kernings_.end() ? 0 : it->second;
}

void TGlyphMap::SetKerning(char32_t first, char32_t second, int amount)
{
    // Both ids are checked before anything changes.
    for (const char32_t id : {first, second})
        if (!IsScalarValue(id))
            throw EInputError("id " + std::to_string(id) + " is not a Unicode scalar value");
    // Zero amounts are not stored, so GlyphMapText writes no lines for them.
    if (amount == 0)
        kernings_.erase({first, second});
    else
        kernings_[{first, second}] = amount;
}

TGlyphMap ParseGlyphMap(std::string_view bytes, const QString& name)
{
    return TMapReader(bytes, name).Read();
}

TGlyphMap ReadGlyphMap(const QString& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxGlyphMapBytes);
    // The view points into bytes, which lives until the return. The reader copies the tags and
    // values it keeps, so the finished map does not depend on this buffer.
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
    // This test, the quote test and the PNG encoding all come before the first write, so a failure
    // in them leaves existing files untouched.
    if (fontBitmap.Width() != layout.Width || fontBitmap.Height() != FontHeight)
        throw EInternalError("The font bitmap given for the page picture is not the " + std::string(layout.Name) +
                             " set's");
    const QString pagePath = PagePicturePath(mapPath);
    // The map text names the picture without its folder, so the two files can be moved together.
    const QString pageFile = QFileInfo(pagePath).fileName();
    // The reader takes a quote as the end of the string; such a name could
    // not be read back.
    if (pageFile.contains(QLatin1Char('"')))
        throw EInputError("A glyph map's file name cannot contain a double quote");
    const std::vector<std::uint8_t> png = PngBytes(fontBitmap);
    // The picture is written before the text that refers to it. If this write throws, no new map
    // is left pointing to a picture that was not stored.
    WriteWholeFile(pagePath, png.data(), png.size());
    const std::string text = GlyphMapText(map, pageFile);
    WriteWholeFile(mapPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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
