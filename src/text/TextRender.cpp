#include "TextRender.h"

#include "Detect.h"

#include "exchange/ExchangeCore.h"
#include "fontdata/Errors.h"


#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// The first code point that is not always its own form C and never composes
// with what stands before it: everything below it (ASCII, Latin-1 and the
// Latin extensions up to the combining marks) is left as it is.
constexpr char32_t FirstComposing = 0x300;

// A line as the glyphs are looked up: in form C, each character with the
// 1-based column, in the line as given, of the first character it was
// composed from. A line without a code point at or past FirstComposing (most
// lines) is used as it stands, without a copy.
class TComposedLine {
public:
    explicit TComposedLine(std::u32string_view line) : text_(line)
    {
        if (std::all_of(line.begin(), line.end(), [](char32_t c) { return c < FirstComposing; }))
            return;
        // Cut the line where a character starts that does not combine with
        // the run before it (the run's form C and its own, side by side, are
        // the form C of both), compose each run and keep the column where it
        // began.
        const auto nfc = [](std::u32string_view s) {
            return QString::fromUcs4(s.data(), qsizetype(s.size())).normalized(QString::NormalizationForm_C);
        };
        std::size_t start = 0;
        auto flush = [&](std::size_t end) {
            if (end - start == 1 && line[start] < FirstComposing) {
                composed_ += line[start];   // its own form C
                columns_.push_back(int(start) + 1);
                start = end;
                return;
            }
            const QString run = nfc(line.substr(start, end - start));
            for (const char32_t c : run.toStdU32String()) {
                composed_ += c;
                columns_.push_back(int(start) + 1);
            }
            start = end;
        };
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] < FirstComposing) {
                flush(i);
                continue;
            }
            const std::u32string_view run = line.substr(start, i - start);
            if (nfc(line.substr(start, i - start + 1)) == nfc(run) + nfc(line.substr(i, 1)))
                flush(i);
        }
        if (!line.empty())
            flush(line.size());
        text_ = composed_;
    }

    std::u32string_view Text() const { return text_; }
    // The column of character i of Text().
    int Column(std::size_t i) const { return columns_.empty() ? int(i) + 1 : columns_[i]; }

private:
    std::u32string_view text_;
    std::u32string composed_;
    std::vector<int> columns_;
};

constexpr std::int64_t NoInk = std::numeric_limits<std::int64_t>::min();

// Walks a composed line as the pen moves: onGlyph(glyph, left) for a
// character in the map, drawn from column `left` = pen + XOffset;
// onMissing(i, left) for one that is not, i its index in the line. Returns
// the right edge of the ink (NoInk when no character draws a column).
template <class TOnGlyph, class TOnMissing>
std::int64_t WalkLine(const TGlyphMap& map, std::u32string_view line, TOnGlyph&& onGlyph, TOnMissing&& onMissing)
{
    std::int64_t pen = 0;
    std::int64_t right = NoInk;
    const bool kerned = !map.Kernings().empty();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        if (kerned && i > 0)
            pen += map.Kerning(line[i - 1], c);
        if (const TGlyph* glyph = map.Find(c)) {
            const std::int64_t left = pen + glyph->XOffset;
            if (glyph->Width > 0)
                right = std::max(right, left + glyph->Width);
            onGlyph(*glyph, left);
            pen += glyph->XAdvance;
        } else {
            right = std::max(right, pen + MissingGlyphWidth);
            onMissing(i, pen);
            pen += MissingAdvance;
        }
    }
    return right;
}

// The width of a line whose ink ends at `right`, as TextRender.h says.
std::int64_t LineWidth(std::int64_t right, bool italic)
{
    if (right <= 0)
        return 0;
    return right + (italic ? ItalicExtraWidth : 0);
}

void CheckScale(int scale)
{
    if (scale < MinScale || scale > MaxScale)
        throw EInputError("The scale must be from " + std::to_string(MinScale) + " to " + std::to_string(MaxScale));
}

// Draws one composed line into rows top .. top + 6 of `picture` (scale 1),
// sheared when `italic`. Pixels outside the picture are dropped (none of the
// line's ink is right of its width, which the picture holds).
void DrawLine(TBitmap32& picture, int top, const TGlyphMap& map, const TBitmap32& fontBitmap, TColor32 back,
              std::u32string_view line, bool italic)
{
    const auto put = [&](std::int64_t x, int y, TColor32 color) {
        const std::int64_t shifted = x + (italic ? ItalicShift(y) : 0);
        if (x >= 0 && shifted < picture.Width())
            picture.SetPixel(int(shifted), top + y, color);
    };
    const int rows = std::min(FontHeight, fontBitmap.Height());
    WalkLine(
        map, line,
        [&](const TGlyph& glyph, std::int64_t left) {
            for (int i = 0; i < glyph.Width; ++i) {
                const int source = glyph.X + i;
                if (source < 0 || source >= fontBitmap.Width() || left + i < 0)
                    continue;
                for (int y = 0; y < rows; ++y) {
                    const TColor32 color = fontBitmap.Pixel(source, y);
                    if (!RgbEqual(color, back))
                        put(left + i, y, color);
                }
            }
        },
        [&](std::size_t, std::int64_t left) {
            for (std::int64_t x = std::max<std::int64_t>(left, 0); x < left + MissingGlyphWidth; ++x)
                for (int y = 0; y < FontHeight; ++y)
                    put(x, y, MissingGlyphColor);
        });
}

} // namespace

std::string EncodeUtf8(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

std::string EncodeUtf8(char32_t c)
{
    return EncodeUtf8(std::u32string_view(&c, 1));
}

namespace {

// The offset of the first byte of the first ill-formed sequence of `text`,
// or npos when it is well-formed UTF-8 (the Unicode standard's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing past
// U+10FFFF, nothing cut short).
std::size_t FirstIllFormed(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned b = p[i];
        if (b < 0x80) {
            // A run of ASCII, most of any script: 8 bytes a step while none
            // has its high bit set.
            ++i;
            for (std::uint64_t word = 0; i + 8 <= n; i += 8) {
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080u)
                    break;
            }
            continue;
        }
        int length = 0;
        unsigned least = 0x80, most = 0xBF;   // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                least = 0xA0;
            else if (b == 0xED)
                most = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                least = 0x90;
            else if (b == 0xF4)
                most = 0x8F;
        } else {
            return i;
        }
        if (n - i < std::size_t(length))
            return i;
        for (int k = 1; k < length; ++k) {
            const unsigned next = p[i + std::size_t(k)];
            if (next < (k == 1 ? least : 0x80) || next > (k == 1 ? most : 0xBF))
                return i;
        }
        i += std::size_t(length);
    }
    return std::string_view::npos;
}

// Decodes `text`, which FirstIllFormed found well-formed, into `out` (room
// for text.size() code points: a byte gives at most one); returns how many.
std::size_t DecodeWellFormed(std::string_view text, char32_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char32_t* const first = out;
    std::size_t i = 0;
    while (i < n) {
        const unsigned b = p[i];
        std::uint64_t word = 0;
        if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080u) == 0)) {
            for (int k = 0; k < 8; ++k)   // 8 ASCII bytes
                out[k] = p[i + std::size_t(k)];
            out += 8;
            i += 8;
        } else if (b < 0x80) {
            *out++ = b;
            ++i;
        } else if (b < 0xE0) {
            *out++ = char32_t(b & 0x1F) << 6 | (p[i + 1] & 0x3F);
            i += 2;
        } else if (b < 0xF0) {
            *out++ = char32_t(b & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
            i += 3;
        } else {
            *out++ = char32_t(b & 0x07) << 18 | char32_t(p[i + 1] & 0x3F) << 12 | char32_t(p[i + 2] & 0x3F) << 6
                     | (p[i + 3] & 0x3F);
            i += 4;
        }
    }
    return std::size_t(out - first);
}

} // namespace

void ForEachLine(std::string_view text, const QString& fileName,
                 const std::function<void(std::size_t, std::u32string_view)>& use)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());
    // Checked whole first, so that nothing is used of a text that is
    // refused; LF never occurs inside a multi-byte sequence, so the line of
    // the first ill-formed sequence is one more than the LFs before it.
    const std::size_t bad = FirstIllFormed(text);
    if (bad != std::string_view::npos) {
        const auto lineFeeds = std::count(text.begin(), text.begin() + std::ptrdiff_t(bad), '\n');
        throw EInputError(fileName.toStdString() + ':' + std::to_string(lineFeeds + 1) + ": invalid UTF-8");
    }
    // Then each line into one reused buffer, grown as a longer line needs:
    // no copy of the whole text, no allocation a line.
    std::vector<char32_t> line(256);
    std::size_t start = 0;
    for (std::size_t k = 0;; ++k) {
        std::size_t stop = text.find('\n', start);
        const bool lineFeed = stop != std::string_view::npos;
        if (!lineFeed)
            stop = text.size();
        std::string_view bytes = text.substr(start, stop - start);
        if (lineFeed && bytes.ends_with('\r'))
            bytes.remove_suffix(1);
        if (line.size() < bytes.size())
            line.resize(bytes.size());
        use(k, std::u32string_view(line.data(), DecodeWellFormed(bytes, line.data())));
        start = stop + 1;
        if (!lineFeed || start == text.size())
            return;
    }
}

std::vector<std::u32string> SplitLines(std::string_view text, const QString& fileName)
{
    std::vector<std::u32string> lines;
    ForEachLine(text, fileName, [&](std::size_t, std::u32string_view line) { lines.emplace_back(line); });
    return lines;
}

std::u32string ComposedLine(std::u32string_view line)
{
    return std::u32string(TComposedLine(line).Text());
}

TLineMeasure MeasureLine(const TGlyphMap& map, std::u32string_view line, bool italic)
{
    const TComposedLine composed(line);
    const std::u32string_view text = composed.Text();
    TLineMeasure measure;
    const std::int64_t right = WalkLine(
        map, text, [](const TGlyph&, std::int64_t) {},
        [&](std::size_t i, std::int64_t) { measure.Missing.push_back({composed.Column(i), text[i]}); });
    measure.Width = LineWidth(right, italic);
    return measure;
}

std::string TPictureTooLarge::Text() const
{
    const std::string size = "the picture would be " + std::to_string(Width) + " x " + std::to_string(Height)
                             + " pixels, more than ";
    if (Width > MaxPictureWidth)
        return size + std::to_string(MaxPictureWidth) + " pixels wide";
    return size + std::to_string(MaxPicturePixels) + " pixels (64 megapixels)";
}

namespace {

// The picture's size at scale 1 (width, lines' height) and the first line at
// which the scaled picture is too large.
struct TLayout {
    std::int64_t Width = 1;
    std::int64_t Height = FontHeight;
    std::optional<std::size_t> TooLargeAt;
};

TLayout Layout(const TGlyphMap& map, const std::vector<std::u32string>& lines, const TRenderOptions& options)
{
    CheckScale(options.Scale);
    TLayout layout;
    const std::int64_t scale = options.Scale;
    const std::int64_t lineHeight = map.LineHeight();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        layout.Width = std::max(layout.Width, MeasureLine(map, lines[k], options.Italic).Width);
        layout.Height = std::int64_t(k) * lineHeight + FontHeight;
        // Both at most about 2^35 x 8 and 2^24 x 2^10 x 8: the product of the
        // scaled sizes is compared by division, never formed.
        const std::int64_t w = layout.Width * scale, h = layout.Height * scale;
        if (!layout.TooLargeAt && (w > MaxPictureWidth || w > MaxPicturePixels / h))
            layout.TooLargeAt = k;
    }
    return layout;
}

} // namespace

std::optional<TPictureTooLarge> PictureTooLarge(const TGlyphMap& map, const std::vector<std::u32string>& lines,
                                                const TRenderOptions& options)
{
    const TLayout layout = Layout(map, lines, options);
    if (!layout.TooLargeAt)
        return std::nullopt;
    return TPictureTooLarge{*layout.TooLargeAt, layout.Width * options.Scale, layout.Height * options.Scale};
}

TBitmap32 RenderLine(const TGlyphMap& map, const TBitmap32& fontBitmap, std::u32string_view line,
                     const TRenderOptions& options)
{
    return RenderLines(map, fontBitmap, {std::u32string(line)}, options);
}

TBitmap32 RenderLines(const TGlyphMap& map, const TBitmap32& fontBitmap, const std::vector<std::u32string>& lines,
                      const TRenderOptions& options)
{
    static const std::vector<std::u32string> oneEmptyLine{std::u32string()};
    const std::vector<std::u32string>& shown = lines.empty() ? oneEmptyLine : lines;
    const TLayout layout = Layout(map, shown, options);
    if (layout.TooLargeAt)
        throw EInputError(
            TPictureTooLarge{*layout.TooLargeAt, layout.Width * options.Scale, layout.Height * options.Scale}.Text());
    const TColor32 back = FontSetLayout(map.Set()).BackColor;
    TBitmap32 text(int(layout.Width), int(layout.Height));
    text.Clear(back);
    for (std::size_t k = 0; k < shown.size(); ++k)
        DrawLine(text, int(k) * map.LineHeight(), map, fontBitmap, back, TComposedLine(shown[k]).Text(),
                 options.Italic);
    if (options.Scale == 1)
        return text;
    const int n = options.Scale;
    TBitmap32 scaled(text.Width() * n, text.Height() * n);
    text.DrawTo(scaled, scaled.BoundsRect(), text.BoundsRect());
    return scaled;
}
