/*
 * Fills both font areas of a factory-made ROM image with a repeating row of small letter shapes.
 * MakeDemoRom visits the pixels of each set, asks Ink whether a stroke covers them and packs two
 * colour codes into each byte. Bytes outside the two fonts stay as MakeRom produced them.
 */
#include "DemoRom.h"

#include "RomFactory.h"


namespace {

// Twelve 5 x 7 letter-like shapes of our own drawing, '#' an ink pixel.
const char* const kShapes[][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"####.", "#...#", "####.", "#...#", "#...#", "#...#", "####."},
    {".####", "#....", "#....", "#....", "#....", "#....", ".####"},
    {"#####", "#....", "####.", "#....", "#....", "#....", "#####"},
    {"#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"},
    {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
    {".####", "#....", ".###.", "....#", "....#", "....#", "####."},
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},
};
constexpr int kShapeCount = int(sizeof kShapes / sizeof kShapes[0]);

// Glyphs sit in cells 6 columns wide (5 ink, 1 gap) from the first editable column.
bool Ink(FontSet set, int column, int row)
{
    const int c = column - 7;
    if (c < 0 || c % 6 == 5)
        return false;
    // Successive cells take successive shapes and wrap after the last; each set starts five shapes
    // after the one before. In set 0, column 20 gives c = 13, so shape 2, ink column 1.
    const int shape = (c / 6 + int(set) * 5) % kShapeCount;
    return kShapes[shape][row][c % 6] == '#';
}

} // namespace

std::vector<std::uint8_t> MakeDemoRom(const TRelease& release, std::uint32_t seed)
{
    std::vector<std::uint8_t> rom = MakeRom(release, DefaultRomSize, seed);
    for (FontSet set : AllFontSets) {
        const TFontSetLayout& layout = FontSetLayout(set);
        const int back = set == FontSet::Main ? 15 : 12;
        const int ink = set == FontSet::Main ? 1 : 3;
        const int shade = set == FontSet::Main ? 8 : 4;
        const std::size_t offset = std::size_t(release.FontOffset(set));
        for (int y = 0; y < FontHeight; ++y)
            for (int x = 0; x < layout.Width; x += 2) {
                int codes[2];
                for (int i = 0; i < 2; ++i) {
                    const int col = x + i;
                    // A stroke wins over the shade, which marks the bottom row in alternate blocks
                    // of six columns counted from column 0, not from the first glyph.
                    codes[i] = Ink(set, col, y) ? ink : (y == FontHeight - 1 && (col / 6) % 2 == 0 ? shade : back);
                }
                // The left pixel takes the high nibble: a Main stroke pixel followed by background
                // is 0x1F.
                rom[offset + std::size_t(y * layout.BytesPerRow + x / 2)] = std::uint8_t((codes[0] << 4) | codes[1]);
            }
    }
    return rom;
}
