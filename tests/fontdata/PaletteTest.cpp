// Pixel codes and colours: the ten palette colours, the fixed colours of the
// six unused codes, and the exactness of the colour-to-code direction.
#include "fontdata/Palette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One expected row, written out by hand so that a changed table in the library shows. Alpha is
// left out because decoding must give 255 and the way back to a code must ignore it.
struct TCodeColor {
    int Code;
    std::uint8_t R, G, B;
};

// The palette as the game uses it.
const TCodeColor kPalette[] = {
    {0, 0, 0, 255},     {1, 0, 0, 0},       {3, 166, 65, 33},  {4, 199, 130, 99},  {6, 33, 32, 33},
    {7, 66, 65, 66},    {8, 132, 130, 132}, {9, 199, 196, 166}, {12, 232, 228, 0}, {15, 232, 228, 232},
};

TEST(Palette, PaletteCodesDecodeToTheirColors)
{
    for (const auto& e : kPalette) {
        EXPECT_EQ(GetColor(e.Code), Color32(e.R, e.G, e.B, 255)) << "code " << e.Code;
        EXPECT_EQ(GetColorHEX(Color32(e.R, e.G, e.B)), e.Code) << "code " << e.Code;
    }
}

TEST(Palette, EveryCodeRoundTripsThroughItsColor)
{
    std::set<TColor32> seen;
    for (int code = 0; code < 16; ++code) {
        const TColor32 c = GetColor(code);
        EXPECT_EQ(AlphaOf(c), 255) << "code " << code;
        EXPECT_EQ(GetColorHEX(c), code) << "code " << code;
        // Alpha is masked off before counting: the way back to a code looks at red, green and blue
        // alone, so two codes that differed just in alpha would still clash.
        seen.insert(c & 0x00FFFFFFu);
    }
    EXPECT_EQ(seen.size(), 16u) << "two codes share a colour";
}

TEST(Palette, UnusedCodesHaveTheirOwnFixedColors)
{
    for (const auto& e : UnpaletteCodes) {
        EXPECT_EQ(GetColor(e.Code), e.Color) << "code " << e.Code;
        EXPECT_EQ(AlphaOf(e.Color), 255);
        EXPECT_EQ(GetColorHEX(e.Color), e.Code);
        EXPECT_FALSE(HasPaletteColor(e.Code));
        // The mask clears alpha in the unused code's colour, so the palette side is built with
        // alpha 0 to be comparable.
        for (const auto& p : kPalette)
            EXPECT_NE(e.Color & 0x00FFFFFFu, Color32(p.R, p.G, p.B, 0)) << "code " << e.Code << " vs " << p.Code;
    }
    for (const auto& p : kPalette)
        EXPECT_TRUE(HasPaletteColor(p.Code)) << p.Code;
}

TEST(Palette, ColorsOneUnitOffHaveNoCode)
{
    // Code 12 is (232, 228, 0). One more unit of blue already has no code, so the match is exact
    // and not by nearness.
    EXPECT_EQ(GetColorHEX(Color32(232, 228, 1)), std::nullopt);
    for (int code = 0; code < 16; ++code) {
        const TColor32 c = GetColor(code);
        for (int channel = 0; channel < 3; ++channel)
            for (int delta : {-1, 1}) {
                int rgb[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
                rgb[channel] += delta;
                // Skipped because the cast to a byte would wrap: black with blue at -1 would
                // become (0, 0, 255), which is code 0, and the check would fail for no reason.
                if (rgb[channel] < 0 || rgb[channel] > 255)
                    continue;
                EXPECT_EQ(GetColorHEX(Color32(std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2]))),
                          std::nullopt)
                    << "code " << code << " channel " << channel << " delta " << delta;
            }
    }
}

TEST(Palette, ColorToCodeIgnoresAlpha)
{
    EXPECT_EQ(GetColorHEX(0), 1);                          // transparent black, the first pen colour
    EXPECT_EQ(GetColorHEX(Color32(199, 196, 166, 0)), 9);
    EXPECT_EQ(GetColorHEX(Color32(0, 0, 255, 17)), 0);
    EXPECT_EQ(GetColorHEX(Color32(232, 228, 1, 255)), std::nullopt);
}

TEST(Palette, ValuesOutsideTheCodesAreWhiteWithoutCode)
{
    // One value below the codes and two above. White is no code's colour, so a bad value cannot
    // turn into a valid code on the way back.
    for (int value : {-1, 16, 255}) {
        EXPECT_EQ(GetColor(value), Color32(255, 255, 255)) << value;
        EXPECT_EQ(GetColorHEX(GetColor(value)), std::nullopt) << value;
    }
}

TEST(Palette, ColorHexNamesRedGreenBlue)
{
    // Three different bytes show a swapped channel, 0x0F shows that a leading zero is kept, and
    // the alpha 0x34 must not appear.
    EXPECT_EQ(ColorHex(Color32(0x12, 0xAB, 0x0F, 0x34)), "#12AB0F");
    EXPECT_EQ(ColorHex(0), "#000000");
}

// The nearest palette colour, worked by hand as sums of squared red, green
// and blue differences to the ten colours above.
TEST(Palette, NearestPaletteEntryTakesTheSmallestDistanceAndTheLowerCodeOnATie)
{
    struct TCase {
        TColor32 Color;
        int Code;
        const char* Why;
    };
    // The tie at (215, 81, 66) traced: to code 3 the differences are 49, 16 and 33, to code 4 they
    // are 16, 49 and 33, so both sums are 3746 and code 3 wins.
    const TCase cases[] = {
        {Color32(0, 0, 254), 0, "1 from blue"},
        {Color32(150, 60, 40, 0), 3, "330 from code 3; alpha plays no part"},
        {Color32(16, 16, 17), 1, "801 from code 1 and from code 6: the lower code"},
        {Color32(215, 81, 66), 3, "3746 from code 3 and from code 4: the lower code"},
        {Color32(212, 48, 100), 3, "6894 from code 3 and from code 4"},
        {Color32(255, 0, 255), 4, "magenta, code 2's colour: 44372 from code 4, 47158 from 8, 65025 from blue"},
        {Color32(240, 240, 240), 15, "8 * 8 + 12 * 12 + 8 * 8 = 272 from code F"},
        {Color32(240, 235, 116), 9, "5702 from code 9; codes C and F tie further away, at 13569"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NearestPaletteEntry(c.Color).Code, c.Code) << ColorHex(c.Color) << ": " << c.Why;
    // A palette colour is its own nearest.
    for (const auto& e : kPalette)
        EXPECT_EQ(NearestPaletteEntry(Color32(e.R, e.G, e.B)).Code, e.Code);
}

} // namespace
