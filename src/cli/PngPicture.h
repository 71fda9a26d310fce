// A lossless PNG of a TBitmap32, every pixel's four bytes kept.
#pragma once

#include "gfx/Bitmap32.h"

#include <cstdint>
#include <vector>

// The bytes of a PNG file of `picture` (8-bit red, green, blue and alpha).
// Throws EInputError when Qt's PNG writer fails.
std::vector<std::uint8_t> EncodePng(const TBitmap32& picture);
