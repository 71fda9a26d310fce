// Both font sets as one 392 x 14 exchange picture, written as a top-down
// 32-bit BMP and read back from a picture file. The formats our own readers
// (and giflib) do not take are read by a general decoder the caller supplies:
// Exchange.h has the one built on Qt's image readers, which the programs use;
// tests supply their own to make it fail.
//
// Picture layout (row 0 at the top): rows 0-6 the Main set, columns 0-391;
// rows 7-13 the Yellow set in columns 0-367 and opaque black in 368-391.
// Every pixel keeps all four bytes, alpha included.
#pragma once

#include "gfx/Bitmap32.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int ExchangeWidth = 392;
constexpr int ExchangeHeight = 14;
// Pictures above this many pixels are refused, whichever reader would read them.
constexpr std::int64_t MaxPicturePixels = 64LL * 1024 * 1024;
// LoadPictureFile refuses larger files before reading them. The largest
// picture accepted, 64 Mpx, takes 256 MiB as a 32-bit BMP; twice that leaves
// room for readers with fatter pixels (a 64-bit TIFF) and bounds the memory
// one import can take (file + decoded picture + converted copy, about
// 1.3 GiB at worst). A file above it could only hold a refused picture.
constexpr std::int64_t MaxPictureFileSize = 512LL * 1024 * 1024;

// Throws EFileError "Stream read error": the file ends before what its
// header promises.
[[noreturn]] void ThrowStreamReadError();

// Throws EInputError "Bitmap image is not valid": the bmp reader rejects
// the file.
[[noreturn]] void ThrowBitmapNotValid();

// Throws EInputError when a picture of this size is over MaxPicturePixels;
// the readers call it before allocating the picture.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// Builds the exchange picture from the two font set bitmaps.
TBitmap32 BuildExchangePicture(const TBitmap32& mainFont, const TBitmap32& yellowFont);

// The bytes of a top-down, uncompressed 32-bit BMP of `picture`: a 14-byte
// file header, the 40-byte information header with a negative height, then
// the rows top first, each pixel as blue, green, red, alpha.
std::vector<std::uint8_t> EncodeBmp32(const TBitmap32& picture);

// Builds the exchange picture and writes it to `fileName` safely (a failed
// write leaves an existing file untouched). Throws EFileError.
void ExportBMP(const TBitmap32& mainFont, const TBitmap32& yellowFont, const QString& fileName);

// The reader of the picture formats our own code does not read: PNG, TIFF,
// ICO, JPEG, and BMP files other than uncompressed 32-bit ones. Formats are
// named as Qt names them ("png", "tiff", "ico", "jpeg", "bmp").
struct TGeneralDecoder {
    // Whether it reads pictures of `format`.
    std::function<bool(const QByteArray& format)> ReadsFormat;
    // Decodes `bytes` as `format` into 32-bit pixels (alpha 255 where the
    // picture has none). A bmp it rejects is ThrowBitmapNotValid, a picture
    // over MaxPicturePixels CheckPictureSize's refusal; another refusal is
    // an EInputError naming the reason.
    std::function<TBitmap32(const std::vector<std::uint8_t>& bytes, const QByteArray& format)> Decode;
};

// Reads a picture from bytes. `extension` (lower case, without the dot)
// chooses the reader for data that does not begin with "BM". A "BM" file with
// 1 plane, 32 bits and no compression is read directly, keeping alpha; a
// GIF file by giflib (its first image on the file's screen, the
// rest of the screen in the background colour, or transparent when the image
// names a transparent colour; colour numbers past the table's end are black);
// any other picture goes through `decoder`, which is asked only for a format
// of a known extension (tiff, tif, ico, png, jpeg, jpg, bmp) and for "BM"
// files the direct path does not take. Pictures without alpha get alpha 255.
// A pixel that a damaged file never sets is colour 0 of the picture's format
// (for a BMP with a colour table, its first colour), never leftover memory.
// Which failure is which (the texts are the throwing functions'): a file
// that ends before what its header promises (fewer than 54 bytes, a
// direct-path or other uncompressed "BM" file short of its rows, a GIF cut
// inside its first image) is ThrowStreamReadError; a picture the bmp reader
// rejects (a "BM" file, or a file named .bmp without "BM") is
// ThrowBitmapNotValid; one another reader rejects is that reader's refusal;
// an extension no reader takes is the unknown-extension refusal; a picture
// over MaxPicturePixels is CheckPictureSize's refusal, before its pixels are
// allocated, whichever reader would read it.
TBitmap32 ReadPicture(const std::vector<std::uint8_t>& bytes, const QString& extension,
                      const TGeneralDecoder& decoder);

// Reads the picture file `fileName` (see ReadPicture); the reader for a file
// without "BM" is chosen by the file's suffix. Files over MaxPictureFileSize
// are refused unread. Throws EFileError / EInputError.
TBitmap32 LoadPictureFile(const QString& fileName, const TGeneralDecoder& decoder);

// Copies the picture's top-left blocks into the sets: columns 0-391 of rows
// 0-6 into Main, columns 0-367 of rows 7-13 into Yellow rows 0-6, each cut to
// what the picture holds; pixels the picture does not reach keep their value.
void CopyPictureIntoFontSets(const TBitmap32& picture, TBitmap32& mainFont, TBitmap32& yellowFont);

// What CopyPictureIntoFontSets takes from a picture of width x height that
// is not 392 x 14, for the user: its size, the columns and rows each set
// took, and whether pixels were left as they were or parts of the picture
// left out. Empty for a picture of exactly 392 x 14.
std::string PictureUseText(int width, int height);
