#include "DemoRom.h"

#include "RomFactory.h"

#include <random>

namespace {

// Shapes are built from a few strokes on a 5 x 7 cell so that every glyph
// differs from its neighbours without copying any real typeface.
int GlyphPixel(int glyph, int x, int y)
{
    std::mt19937 rng(std::uint32_t(glyph) * 2654435761u);
    const unsigned strokes = rng();
    bool on = false;
    if ((strokes & 1) && (x == 0 || x == 4) && y >= 1) on = true;            // two uprights
    if ((strokes & 2) && y == 0 && x >= 1 && x <= 3) on = true;               // top bar
    if ((strokes & 4) && y == 3 && x <= 4) on = true;                         // middle bar
    if ((strokes & 8) && y == 6 && x <= 4) on = true;                         // base
    if ((strokes & 16) && x == 2) on = true;                                  // stem
    if ((strokes & 32) && x == y - 1 && x <= 4) on = true;                    // diagonal
    if (!(strokes & 0x11) && x == 0) on = true;                               // keep every glyph legible
    return on ? 1 : 0;
}

} // namespace

std::vector<std::uint8_t> MakeDemoRom(const TRelease& release, std::uint32_t seed)
{
    std::vector<std::uint8_t> rom = MakeRom(release, DefaultRomSize, seed);
    for (FontSet set : {FontSet(0), FontSet(1)}) {
        const TFontSetLayout& layout = FontSetLayout(set);
        const int back = set == 0 ? 15 : 12;
        const int ink = set == 0 ? 1 : 3;
        const int shade = set == 0 ? 8 : 4;
        const std::size_t offset = std::size_t(set == 0 ? release.MainFontOffset : release.YellowFontOffset);
        for (int y = 0; y < FontHeight; ++y)
            for (int x = 0; x < layout.Width; x += 2) {
                int codes[2];
                for (int i = 0; i < 2; ++i) {
                    const int col = x + i;
                    const int glyph = col / 6, gx = col % 6;
                    int code = back;
                    if (gx < 5 && GlyphPixel(glyph + set * 97, gx, y))
                        code = ink;
                    else if (gx >= 1 && gx < 6 && y >= 1 && GlyphPixel(glyph + set * 97, gx - 1, y - 1))
                        code = shade;
                    codes[i] = code;
                }
                rom[offset + std::size_t(y * layout.BytesPerRow + x / 2)] = std::uint8_t((codes[0] << 4) | codes[1]);
            }
    }
    return rom;
}
