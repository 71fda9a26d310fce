// Fuzzes glyph maps and text together (see TextInput.h for the input): the
// map is read, the text split into lines, every line measured, and the
// lines rendered at scale 1 when the picture is not refused as too large.
//
// Reading and rendering throw nothing but the editor's input errors. Then:
//   * the map the reader took is written (GlyphMapText) and read again, the
//     same map;
//   * every width is >= 0, every missing character's column is within its
//     line as given, in order;
//   * a picture refused as too large is so by the limits, one that is drawn
//     is as wide as the widest line (at least 1) and (lines - 1) x
//     lineHeight + 7 rows high.
#include "FuzzCommon.h"
#include "TextInput.h"

#include "exchange/ExchangeCore.h"
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"
#include "text/GlyphMap.h"
#include "text/TextRender.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Both sets' bitmaps with every code somewhere in every column's rows.
const TBitmap32& FontOf(FontSet set)
{
    static const std::array<TBitmap32, 2> fonts = [] {
        std::array<TBitmap32, 2> made;
        for (FontSet s : AllFontSets) {
            TBitmap32 font(FontSetLayout(s).Width, FontHeight);
            for (int y = 0; y < FontHeight; ++y)
                for (int x = 0; x < font.Width(); ++x)
                    font.SetPixel(x, y, GetColor((x * 7 + y * 3) % 16));
            made[std::size_t(s)] = font;
        }
        return made;
    }();
    return fonts[std::size_t(set)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzztext::TInput input = fuzztext::Split(data, size);
    TGlyphMap map;
    std::vector<std::u32string> lines;
    try {
        map = ParseGlyphMap(input.Map, QStringLiteral("fuzz.fnt"));
    } catch (const EInputError&) {
        return 0;
    }
    FUZZ_CHECK(ParseGlyphMap(GlyphMapText(map, QStringLiteral("fuzz.png")), QStringLiteral("again.fnt")) == map);
    try {
        lines = SplitLines(input.Text, QStringLiteral("fuzz.txt"));
    } catch (const EInputError&) {
        return 0;
    }
    FUZZ_CHECK(!lines.empty());

    std::int64_t widest = 1;
    for (const std::u32string& line : lines) {
        const TLineMeasure measure = MeasureLine(map, line, input.Italic);
        FUZZ_CHECK(measure.Width >= 0);
        widest = std::max(widest, measure.Width);
        int previous = 0;
        for (const TMissingChar& missing : measure.Missing) {
            FUZZ_CHECK(missing.Column >= 1 && std::size_t(missing.Column) <= line.size());
            FUZZ_CHECK(missing.Column >= previous);
            previous = missing.Column;
        }
    }
    const std::int64_t height = std::int64_t(lines.size() - 1) * map.LineHeight() + FontHeight;
    const TRenderOptions options{input.Italic, 1};
    if (const auto tooLarge = PictureTooLarge(map, lines, options)) {
        FUZZ_CHECK(tooLarge->Width == widest && tooLarge->Height == height);
        FUZZ_CHECK(widest > MaxPictureWidth || widest * height > MaxPicturePixels);
        return 0;
    }
    const TBitmap32 picture = RenderLines(map, FontOf(map.Set()), lines, options);
    FUZZ_CHECK(picture.Width() == widest);
    FUZZ_CHECK(picture.Height() == height);
    return 0;
}
