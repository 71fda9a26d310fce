// Checks shared by the picture readers of this library.
#pragma once

#include <cstdint>

// Throws EFileError "Stream read error": the file ends before what its
// header promises.
[[noreturn]] void ThrowStreamReadError();

// Throws EInputError "Bitmap image is not valid": the bmp reader rejects
// the file.
[[noreturn]] void ThrowBitmapNotValid();

// Throws EInputError when a picture of this size is over MaxPicturePixels;
// call it before allocating the picture.
void CheckPictureSize(std::int64_t width, std::int64_t height);
