// Pixel codes and colours: the ten palette colours, the fixed colours of the
// six unused codes, and the exactness of the colour-to-code direction.
#include "fontdata/Errors.h"
#include "fontdata/Palette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct TCodeColour {
    const char* Digit;
    std::uint8_t R, G, B;
};

// The palette as the game uses it.
const TCodeColour kPalette[] = {
    {"0", 0, 0, 255},     {"1", 0, 0, 0},       {"3", 166, 65, 33},  {"4", 199, 130, 99},  {"6", 33, 32, 33},
    {"7", 66, 65, 66},    {"8", 132, 130, 132}, {"9", 199, 196, 166}, {"C", 232, 228, 0}, {"F", 232, 228, 232},
};

TEST(Palette, PaletteCodesDecodeToTheirColours)
{
    for (const auto& e : kPalette) {
        EXPECT_EQ(GetColor(e.Digit), Color32(e.R, e.G, e.B, 255)) << "code " << e.Digit;
        EXPECT_EQ(GetColorHEX(e.R, e.G, e.B), e.Digit) << "code " << e.Digit;
    }
}

TEST(Palette, EveryCodeRoundTripsThroughItsColour)
{
    std::set<TColor32> seen;
    for (int code = 0; code < 16; ++code) {
        const std::string digit(1, "0123456789ABCDEF"[code]);
        const TColor32 c = GetColor(digit);
        EXPECT_EQ(AlphaOf(c), 255) << "code " << digit;
        EXPECT_EQ(GetColorHEX(RedOf(c), GreenOf(c), BlueOf(c)), digit) << "code " << digit;
        seen.insert(c & 0x00FFFFFFu);
    }
    EXPECT_EQ(seen.size(), 16u) << "two codes share a colour";
}

TEST(Palette, UnusedCodesHaveTheirOwnFixedColours)
{
    for (const auto& e : UnpaletteCodes) {
        const std::string digit(1, e.Digit);
        EXPECT_EQ(GetColor(digit), e.Color) << "code " << digit;
        EXPECT_EQ(AlphaOf(e.Color), 255);
        EXPECT_EQ(GetColorHEX(RedOf(e.Color), GreenOf(e.Color), BlueOf(e.Color)), digit);
        for (const auto& p : kPalette)
            EXPECT_NE(e.Color & 0x00FFFFFFu, Color32(p.R, p.G, p.B, 0)) << "code " << digit << " vs " << p.Digit;
    }
}

TEST(Palette, LowerAndUpperCaseDigitsAgree)
{
    EXPECT_EQ(GetColor("c"), Color32(232, 228, 0, 255));
    EXPECT_EQ(GetColor("C"), Color32(232, 228, 0, 255));
    for (char lower = 'a'; lower <= 'f'; ++lower)
        EXPECT_EQ(GetColor(std::string(1, lower)), GetColor(std::string(1, char(lower - 'a' + 'A')))) << lower;
}

TEST(Palette, ColoursOneUnitOffHaveNoCode)
{
    EXPECT_EQ(GetColorHEX(232, 228, 1), "");
    for (int code = 0; code < 16; ++code) {
        const TColor32 c = CodeColor(code);
        for (int channel = 0; channel < 3; ++channel)
            for (int delta : {-1, 1}) {
                int rgb[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
                rgb[channel] += delta;
                if (rgb[channel] < 0 || rgb[channel] > 255)
                    continue;
                EXPECT_EQ(GetColorHEX(std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])), "")
                    << "code " << code << " channel " << channel << " delta " << delta;
            }
    }
}

TEST(Palette, ColourToCodeIgnoresAlpha)
{
    EXPECT_EQ(ColorCode(0), 1);                          // transparent black, the first pen colour
    EXPECT_EQ(ColorCode(Color32(199, 196, 166, 0)), 9);
    EXPECT_EQ(ColorCode(Color32(0, 0, 255, 17)), 0);
    EXPECT_EQ(ColorCode(Color32(232, 228, 1, 255)), std::nullopt);
}

struct TBadText {
    const char* Text;
    const char* Message;
};

TEST(Palette, NonHexTextIsAConversionError)
{
    const TBadText cases[] = {
        {"zz", "'$zz' is not a valid integer value"},
        {"", "'$' is not a valid integer value"},
        {"G", "'$G' is not a valid integer value"},
        {"1 ", "'$1 ' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            GetColor(c.Text);
            ADD_FAILURE() << "no error for \"" << c.Text << "\"";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(Palette, ValuesAboveFifteenHaveNoCode)
{
    EXPECT_EQ(GetColor("10"), Color32(255, 255, 255));
    EXPECT_EQ(GetColorHEX(255, 255, 255), "");
}

TEST(Palette, HexTextForBytes)
{
    EXPECT_EQ(HexTextToInt("$3F"), 0x3F);
    EXPECT_EQ(HexTextToInt("$0c"), 0x0C);
    EXPECT_EQ(HexTextToInt("$F"), 15);
    EXPECT_THROW(HexTextToInt("$"), EConvertError);
    EXPECT_THROW(HexTextToInt("3F"), EConvertError);
}

} // namespace
