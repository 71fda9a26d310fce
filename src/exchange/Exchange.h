// The exchange picture with Qt's image readers as the general decoder: the
// calls the editor window and quillfont use. ExchangeCore.h has the picture
// itself and the reading with any general decoder.
#pragma once

#include "ExchangeCore.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

// Whether Qt has an image reader for `format` ("png", "tiff", ...; the
// plugins installed decide for all but bmp and png).
bool QtReadsFormat(const QByteArray& format);

// Decodes `bytes` with Qt's reader for `format` (the file's content does not
// choose it). A picture that reader rejects throws EInputError "Bitmap image
// is not valid" for "bmp" and "The picture file cannot be read: <reason>"
// otherwise; a picture over MaxPicturePixels throws the size refusal before
// its pixels are allocated. Pixels a damaged file never sets are 0.
TBitmap32 ReadWithQtReader(const std::vector<std::uint8_t>& bytes, const QByteArray& format);

// A picture as a QImage of Format_ARGB32, which holds each pixel as the
// 0xAARRGGBB word TColor32 is and keeps alpha apart from the colour (not
// premultiplied), so no pixel changes on the way; a null image when it
// cannot be allocated. And back from a QImage of any format; a null image
// gives an empty picture.
QImage ToQImage(const TBitmap32& picture);
TBitmap32 FromQImage(const QImage& image);

// The bytes of a PNG file of `picture`, 8-bit red, green, blue and alpha
// from Qt's PNG writer (no display needed), every pixel as it is. Throws
// EInputError when the picture cannot be encoded (empty, or too large to
// convert).
std::vector<std::uint8_t> EncodePng(const TBitmap32& picture);

// EncodePng written to `fileName` safely (WriteWholeFile: a failed write
// leaves an existing file untouched). Throws EInputError / EFileError.
void WritePngFile(const QString& fileName, const TBitmap32& picture);

// QtReadsFormat and ReadWithQtReader as a TGeneralDecoder.
const TGeneralDecoder& QtPictureDecoder();

// LoadPictureFile of ExchangeCore.h with Qt's readers as the general
// decoder: what the editor and quillfont import with.
TBitmap32 LoadPictureFile(const QString& fileName);
