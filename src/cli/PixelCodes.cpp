/*
 * Tallies a bitmap in one pass over its contiguous pixels, starting from zeroed counters; an empty
 * bitmap yields sixteen zeros.
 */
#include "PixelCodes.h"

#include "fontdata/Palette.h"


TCodeCounts CountPixelCodes(const TBitmap32& bitmap)
{
    TCodeCounts counts;
    const TColor32* px = bitmap.Bits();
    const std::size_t n = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto code = GetColorHEX(px[i]))
            ++counts.ByCode[std::size_t(*code)];
    }
    return counts;
}
