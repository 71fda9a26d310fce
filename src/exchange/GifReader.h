// GIF pictures, decoded by giflib (the first image of the file).
#pragma once

#include "gfx/Bitmap32.h"

#include <cstdint>
#include <vector>

// Reads a GIF file: its first image, placed on the file's screen; the rest
// of the screen in the background colour, or transparent (alpha 0) when the
// image names a transparent colour; colour numbers past the end of the table
// are black. A screen or image over MaxPicturePixels is refused before any
// pixel is allocated. A file that ends inside the first image is
// ThrowStreamReadError; damaged data an EInputError naming what is wrong.
TBitmap32 ReadGif(const std::vector<std::uint8_t>& bytes);
