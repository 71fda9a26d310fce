#include "PixelCodes.h"

#include "fontdata/Palette.h"

#include <algorithm>
#include <cstdio>

TCodeCounts CountPixelCodes(const TBitmap32& bitmap)
{
    TCodeCounts counts;
    const TColor32* px = bitmap.Bits();
    const std::size_t n = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto code = ColorCode(px[i]))
            ++counts.ByCode[std::size_t(*code)];
        else
            ++counts.WithoutCode;
    }
    return counts;
}

bool HasPaletteColour(int code)
{
    return std::any_of(Palette.begin(), Palette.end(), [code](const TPaletteEntry& e) { return e.Code == code; });
}

std::string ColourHex(TColor32 c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
    return buf;
}
