/*
 * Converts between 4-bit codes and colours through one 16-entry table, indexed by code and filled
 * on first use from the two lists below. Decoding indexes the table and encoding searches it, so
 * all sixteen colours must differ in red, green or blue for a code to survive the round trip. The
 * nearest-colour search and the palette test read the ten-entry list alone, so neither accepts one
 * of the other six codes.
 */
#include "Palette.h"

#include <algorithm>
#include <cstdio>

const std::array<TPaletteEntry, 10> Palette = {{
    {0, '0', Color32(0, 0, 255)},
    {1, '1', Color32(0, 0, 0)},
    {3, '3', Color32(166, 65, 33)},
    {4, '4', Color32(199, 130, 99)},
    {6, '6', Color32(33, 32, 33)},
    {7, '7', Color32(66, 65, 66)},
    {8, '8', Color32(132, 130, 132)},
    {9, '9', Color32(199, 196, 166)},
    {12, 'C', Color32(232, 228, 0)},
    {15, 'F', Color32(232, 228, 232)},
}};

const std::array<TPaletteEntry, 6> UnpaletteCodes = {{
    {2, '2', Color32(255, 0, 255)},
    {5, '5', Color32(0, 255, 255)},
    {10, 'A', Color32(0, 255, 0)},
    {11, 'B', Color32(255, 128, 0)},
    {13, 'D', Color32(255, 0, 128)},
    {14, 'E', Color32(128, 0, 255)},
}};

namespace {

// The two lists together name each code from 0 to 15 once, so no slot keeps its zero value.
struct TCodeTable {
    std::array<TColor32, 16> colors{};
    TCodeTable()
    {
        for (const auto& e : Palette)
            colors[std::size_t(e.Code)] = e.Color;
        for (const auto& e : UnpaletteCodes)
            colors[std::size_t(e.Code)] = e.Color;
    }
};

const TCodeTable& Codes()
{
    static const TCodeTable table;
    return table;
}

} // namespace

TColor32 GetColor(int code)
{
    if (code < 0 || code > 15)
        return Color32(255, 255, 255);
    return Codes().colors[std::size_t(code)];
}

std::optional<int> GetColorHEX(TColor32 c)
{
    const TColor32 rgb = c & 0x00FFFFFFu;
    const auto& colors = Codes().colors;
    for (int code = 0; code < 16; ++code)
        if ((colors[std::size_t(code)] & 0x00FFFFFFu) == rgb)
            return code;
    return std::nullopt;
}

bool HasPaletteColor(int code)
{
    return std::any_of(Palette.begin(), Palette.end(), [code](const TPaletteEntry& e) { return e.Code == code; });
}

std::string ColorHex(TColor32 c)
{
    // Seven characters and the terminating zero fill this exactly.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
    return buf;
}

const TPaletteEntry& NearestPaletteEntry(TColor32 c)
{
    // White differs from code F by 23, 27 and 23, giving 529 + 729 + 529 = 1787, the least of the
    // ten.
    auto distance = [c](TColor32 p) {
        const int r = RedOf(c) - RedOf(p), g = GreenOf(c) - GreenOf(p), b = BlueOf(c) - BlueOf(p);
        return r * r + g * g + b * b;
    };
    // Palette is in code order and min_element keeps the first of equals:
    // a tie goes to the lower code.
    return *std::min_element(Palette.begin(), Palette.end(), [&](const TPaletteEntry& a, const TPaletteEntry& b) {
        return distance(a.Color) < distance(b.Color);
    });
}
