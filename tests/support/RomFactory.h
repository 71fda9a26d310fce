// Synthetic ROM images for tests, benchmarks and fuzz seeds. Nothing here
// comes from a real cartridge: a generated image is pseudo-random bytes with
// a release's serial at offset 387 and chosen codes in the two font areas.
#pragma once

#include "fontdata/RomImage.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TFontFill {
    PaletteCodes,  // every font nibble is one of the ten palette codes
    AllCodes,      // every font nibble is any of the 16 codes
};

// A ROM image of `size` bytes (at least large enough for the release's
// fonts unless `size` says otherwise) for `release`, filled from `seed`.
std::vector<std::uint8_t> MakeRom(const TRelease& release, std::size_t size, std::uint32_t seed,
                                  TFontFill fill = TFontFill::PaletteCodes);

// The default size of a generated ROM: a little more than the fonts need.
constexpr std::size_t DefaultRomSize = 512 * 1024;

// A copier's interleaved dump of `plain` (whose size is a whole number of
// 16 KiB blocks): a 512-byte header of bytes from `seed` with 0xAA 0xBB at
// bytes 8 and 9, then each block's odd-address bytes followed by its
// even-address bytes. Written apart from the editor's own code.
std::vector<std::uint8_t> MakeCopierDump(const std::vector<std::uint8_t>& plain, std::uint32_t seed);
// The plain image of such a dump (the header dropped).
std::vector<std::uint8_t> UndumpCopierDump(const std::vector<std::uint8_t>& dump);

// The cartridge header checksum of an image: the 16-bit big-endian words
// from byte 512 to the end, summed modulo 65536 (odd lengths: the last byte
// is left out).
std::uint16_t HeaderChecksumOf(const std::vector<std::uint8_t>& image);
// Stores HeaderChecksumOf(image) big-endian at offset 398, or, when `valid`
// is false, a value that differs from it.
void SetHeaderChecksum(std::vector<std::uint8_t>& image, bool valid = true);

// The 4-bit code of font pixel (column, row) of `set` in a plain image of
// `release`, worked out apart from the editor's codec: a set is stored row by
// row, top row first, its width's pixels a row and two a byte, so the pixel
// is in byte set offset + (row * width + column) / 2, in the high nibble for
// an even column. Columns and rows count from 0 at the set's top left.
int FontNibble(const std::vector<std::uint8_t>& image, const TRelease& release, FontSet set, int column, int row);
// Stores `code` (0..15) as that pixel's nibble, the byte's other nibble kept.
void SetFontNibble(std::vector<std::uint8_t>& image, const TRelease& release, FontSet set, int column, int row,
                   int code);

// Writes bytes to a file (test set-up; no atomic rename).
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
