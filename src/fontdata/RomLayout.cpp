/*
 * Converts between copier files and plain images, and reads, computes, checks and stores the
 * header checksum of a plain image. The two block loops are exact inverses, so a file taken apart
 * and rebuilt with its own header keeps its bytes. The checksum functions work on the plain image,
 * so an interleaved file has to go through Deinterleave first. The reads and writes at fixed
 * offsets rely on the caller having run HasInterleavedShape or HasHeaderChecksum.
 */
#include "RomLayout.h"

#include <algorithm>

namespace {

constexpr std::size_t kHalfBlock = CopierBlockSize / 2;

} // namespace

bool HasInterleavedShape(std::span<const std::uint8_t> file)
{
    // The size test comes first, so bytes 8 and 9 are read only when they exist. A file of 33280
    // bytes fits: 512 + 2 * 16384.
    return file.size() > CopierHeaderSize && (file.size() - CopierHeaderSize) % CopierBlockSize == 0
           && file[8] == 0xAA && file[9] == 0xBB;
}

TRomBytes Deinterleave(std::span<const std::uint8_t> file)
{
    TRomBytes image(file.size() - CopierHeaderSize);  // whole blocks, each written in full below
    for (std::size_t block = 0; block < image.size(); block += CopierBlockSize) {
        const std::uint8_t* in = file.data() + CopierHeaderSize + block;
        std::uint8_t* out = image.data() + block;
        for (std::size_t i = 0; i < kHalfBlock; ++i) {
            out[2 * i + 1] = in[i];
            out[2 * i] = in[kHalfBlock + i];
        }
    }
    return image;
}

std::vector<std::uint8_t> Interleave(std::span<const std::uint8_t> header, std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> file(CopierHeaderSize + image.size());
    // A shorter header leaves the rest of the 512 bytes zero; a longer one is cut.
    std::copy_n(header.begin(), std::min(header.size(), CopierHeaderSize), file.begin());
    for (std::size_t block = 0; block + CopierBlockSize <= image.size(); block += CopierBlockSize) {
        const std::uint8_t* in = image.data() + block;
        std::uint8_t* out = file.data() + CopierHeaderSize + block;
        for (std::size_t i = 0; i < kHalfBlock; ++i) {
            out[i] = in[2 * i + 1];
            out[kHalfBlock + i] = in[2 * i];
        }
    }
    return file;
}

bool HasHeaderChecksum(std::span<const std::uint8_t> image)
{
    return image.size() >= ChecksumFirstByte && image.size() % 2 == 0;
}

std::uint16_t StoredHeaderChecksum(std::span<const std::uint8_t> image)
{
    return std::uint16_t((image[ChecksumOffset] << 8) | image[ChecksumOffset + 1]);
}

std::uint16_t ComputeHeaderChecksum(std::span<const std::uint8_t> image)
{
    // Big-endian words from offset 512; an odd last byte is no word.
    std::uint16_t sum = 0;
    for (std::size_t i = ChecksumFirstByte; i + 1 < image.size(); i += 2)
        sum = std::uint16_t(sum + ((image[i] << 8) | image[i + 1]));
    return sum;
}

bool HeaderChecksumValid(std::span<const std::uint8_t> image)
{
    return HasHeaderChecksum(image) && StoredHeaderChecksum(image) == ComputeHeaderChecksum(image);
}

void StoreHeaderChecksum(std::span<std::uint8_t> image)
{
    // Offset 398 lies before the first summed byte, so storing the sum does not change it.
    const std::uint16_t sum = ComputeHeaderChecksum(image);
    image[ChecksumOffset] = std::uint8_t(sum >> 8);
    image[ChecksumOffset + 1] = std::uint8_t(sum & 0xFF);
}
