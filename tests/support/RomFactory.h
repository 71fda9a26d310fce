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

// Writes bytes to a file (test set-up; no atomic rename).
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
