// Counting the 4-bit codes that a font set's pixels carry, for quillfont's
// reports.
#pragma once

#include "gfx/Bitmap32.h"

#include <array>
#include <cstdint>
#include <string>

struct TCodeCounts {
    std::array<std::int64_t, 16> ByCode{};  // pixels of each code, 0..15
};

// Counts the pixels of `bitmap` by the code of their colour (red, green and
// blue decide, as in the encoder); a pixel without a code counts nowhere.
TCodeCounts CountPixelCodes(const TBitmap32& bitmap);
