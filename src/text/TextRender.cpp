#include "TextRender.h"

#include "fontdata/Errors.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool SameColor(TColor32 a, TColor32 b) { return ((a ^ b) & 0x00FFFFFF) == 0; }

// Walks a line as the pen moves: onGlyph(glyph, left) for a character in the
// map, drawn from column `left` = pen + XOffset; onMissing(column, pen) for
// one that is not, with its 1-based column. Returns the final pen.
template <class TOnGlyph, class TOnMissing>
int WalkLine(const TGlyphMap& map, std::u32string_view line, TOnGlyph&& onGlyph, TOnMissing&& onMissing)
{
    int pen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        if (i > 0)
            pen += map.Kerning(line[i - 1], c);
        if (const TGlyph* glyph = map.Find(c)) {
            onGlyph(*glyph, pen + glyph->XOffset);
            pen += glyph->XAdvance;
        } else {
            onMissing(int(i) + 1, pen);
            pen += MissingAdvance;
        }
    }
    return pen;
}

// Calls draw(x, colour) for every pixel the glyph puts into row `y` of the
// line when drawn from column `left`; pixels left of column 0 are dropped.
template <class TDraw>
void GlyphRow(const TBitmap32& fontBitmap, TColor32 back, const TGlyph& glyph, int left, int y, TDraw&& draw)
{
    for (int i = 0; i < glyph.Width; ++i) {
        const int source = glyph.X + i;
        const int x = left + i;
        if (x < 0 || source < 0 || source >= fontBitmap.Width() || y >= fontBitmap.Height())
            continue;
        const TColor32 colour = fontBitmap.Pixel(source, y);
        if (!SameColor(colour, back))
            draw(x, colour);
    }
}

// One upright line, 7 rows, at scale 1.
TBitmap32 RenderUpright(const TGlyphMap& map, const TBitmap32& fontBitmap, std::u32string_view line)
{
    const TColor32 back = FontSetLayout(map.Set()).BackColor;
    // First the size: the final pen, or one past the rightmost drawn column.
    int right = 1;
    const int pen = WalkLine(
        map, line,
        [&](const TGlyph& glyph, int left) {
            for (int y = 0; y < FontHeight; ++y)
                GlyphRow(fontBitmap, back, glyph, left, y, [&](int x, TColor32) { right = std::max(right, x + 1); });
        },
        [&](int, int left) { right = std::max(right, left + MissingGlyphWidth); });
    TBitmap32 picture(std::max(pen, right), FontHeight);
    picture.Clear(back);
    WalkLine(
        map, line,
        [&](const TGlyph& glyph, int left) {
            for (int y = 0; y < FontHeight; ++y)
                GlyphRow(fontBitmap, back, glyph, left, y, [&](int x, TColor32 c) { picture.SetPixel(x, y, c); });
        },
        [&](int, int left) {
            for (int y = 0; y < FontHeight; ++y)
                for (int x = std::max(left, 0); x < left + MissingGlyphWidth; ++x)
                    picture.SetPixel(x, y, MissingGlyphColor);
        });
    return picture;
}

// The game's shear of an upright line: ItalicExtraWidth columns wider, row y
// moved right by ItalicShift(y).
TBitmap32 Shear(const TBitmap32& upright, TColor32 back)
{
    TBitmap32 sheared(upright.Width() + ItalicExtraWidth, upright.Height());
    sheared.Clear(back);
    for (int y = 0; y < upright.Height(); ++y)
        std::copy_n(upright.ScanLine(y), upright.Width(), sheared.ScanLine(y) + ItalicShift(y));
    return sheared;
}

} // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text)
{
    // Stateless: each call decodes whole text; a byte order mark is kept as
    // the character it is (SplitLines drops one at the text's start only).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    return decoded.toStdU32String();
}

std::string EncodeUtf8(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

std::string EncodeUtf8(char32_t c)
{
    return EncodeUtf8(std::u32string_view(&c, 1));
}

std::vector<std::u32string> SplitLines(std::string_view text, const QString& fileName)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());
    std::vector<std::u32string> lines;
    // LF never occurs inside a multi-byte UTF-8 sequence, so the bytes are
    // split first and each line decoded on its own.
    std::size_t start = 0;
    int number = 0;
    do {
        std::size_t end = text.find('\n', start);
        const bool lineFeed = end != std::string_view::npos;
        if (!lineFeed)
            end = text.size();
        std::string_view bytes = text.substr(start, end - start);
        if (lineFeed && bytes.ends_with('\r'))
            bytes.remove_suffix(1);
        ++number;
        std::optional<std::u32string> line = DecodeUtf8(bytes);
        if (!line)
            throw EInputError(fileName.toStdString() + ':' + std::to_string(number) + ": invalid UTF-8");
        lines.push_back(std::move(*line));
        start = end + 1;
    } while (start < text.size());
    return lines;
}

TLineMeasure MeasureLine(const TGlyphMap& map, std::u32string_view line, bool italic)
{
    TLineMeasure measure;
    const int pen = WalkLine(
        map, line, [](const TGlyph&, int) {},
        [&](int column, int) { measure.Missing.push_back({column, line[std::size_t(column - 1)]}); });
    measure.Width = std::max(pen, 0) + (italic ? ItalicExtraWidth : 0);
    return measure;
}

TBitmap32 RenderLine(const TGlyphMap& map, const TBitmap32& fontBitmap, std::u32string_view line,
                     const TRenderOptions& options)
{
    return RenderLines(map, fontBitmap, {std::u32string(line)}, options);
}

TBitmap32 RenderLines(const TGlyphMap& map, const TBitmap32& fontBitmap, const std::vector<std::u32string>& lines,
                      const TRenderOptions& options)
{
    if (options.Scale < MinScale || options.Scale > MaxScale)
        throw EInputError("The scale must be from " + std::to_string(MinScale) + " to " + std::to_string(MaxScale));
    const TColor32 back = FontSetLayout(map.Set()).BackColor;
    static const std::vector<std::u32string> oneEmptyLine{std::u32string()};
    std::vector<TBitmap32> pictures;
    int width = 1;
    for (const std::u32string& line : lines.empty() ? oneEmptyLine : lines) {
        TBitmap32 picture = RenderUpright(map, fontBitmap, line);
        if (options.Italic)
            picture = Shear(picture, back);
        width = std::max(width, picture.Width());
        pictures.push_back(std::move(picture));
    }
    const int lineHeight = map.LineHeight();
    TBitmap32 text(width, (int(pictures.size()) - 1) * lineHeight + FontHeight);
    text.Clear(back);
    for (std::size_t k = 0; k < pictures.size(); ++k)
        pictures[k].DrawTo(text, 0, int(k) * lineHeight);
    if (options.Scale == 1)
        return text;
    const int n = options.Scale;
    TBitmap32 scaled(text.Width() * n, text.Height() * n);
    text.DrawTo(scaled, scaled.BoundsRect(), text.BoundsRect());
    return scaled;
}
