#include "RomLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kHalfBlock = CopierBlockSize / 2;

} // namespace

bool HasInterleavedShape(const std::vector<std::uint8_t>& file)
{
    return file.size() > CopierHeaderSize && (file.size() - CopierHeaderSize) % CopierBlockSize == 0
           && file[8] == 0xAA && file[9] == 0xBB;
}

std::vector<std::uint8_t> Deinterleave(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> image(file.size() - CopierHeaderSize);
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

std::vector<std::uint8_t> Interleave(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& image)
{
    std::vector<std::uint8_t> file(CopierHeaderSize + image.size());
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

bool HasHeaderChecksum(const std::vector<std::uint8_t>& image)
{
    return image.size() >= ChecksumFirstByte && image.size() % 2 == 0;
}

std::uint16_t StoredHeaderChecksum(const std::vector<std::uint8_t>& image)
{
    return std::uint16_t((image[ChecksumOffset] << 8) | image[ChecksumOffset + 1]);
}

std::uint16_t ComputeHeaderChecksum(const std::vector<std::uint8_t>& image)
{
    // The sum of big-endian words is 256 times the sum of the bytes at even
    // offsets plus the sum of those at odd offsets (offset 512 is even).
    // Eight bytes at a time: the even ones and the odd ones each land in
    // four 16-bit lanes, which take 256 steps of at most 255 before they are
    // emptied into the totals. Summing wide and cutting to 16 bits at the
    // end is the same as wrapping at every step.
    if (image.size() <= ChecksumFirstByte)
        return 0;
    const std::uint8_t* p = image.data() + ChecksumFirstByte;
    const std::size_t pairs = (image.size() - ChecksumFirstByte) / 2;
    constexpr std::uint64_t EveryOtherByte = 0x00FF00FF00FF00FFull;
    std::uint64_t high = 0, low = 0;
    std::size_t words = pairs / 4;
    while (words > 0) {
        const std::size_t n = std::min<std::size_t>(words, 256);
        std::uint64_t evenLanes = 0, oddLanes = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            // On a little-endian load the even bytes are each lane's low
            // byte; a big-endian host swaps the two totals below.
            evenLanes += w & EveryOtherByte;
            oddLanes += (w >> 8) & EveryOtherByte;
        }
        for (int lane = 0; lane < 4; ++lane) {
            high += (evenLanes >> (16 * lane)) & 0xFFFF;
            low += (oddLanes >> (16 * lane)) & 0xFFFF;
        }
        p += 8 * n;
        words -= n;
    }
    if constexpr (std::endian::native == std::endian::big)
        std::swap(high, low);
    for (std::size_t i = 0; i < pairs % 4; ++i) {
        high += p[2 * i];
        low += p[2 * i + 1];
    }
    return std::uint16_t(((high << 8) + low) & 0xFFFF);
}

bool HeaderChecksumValid(const std::vector<std::uint8_t>& image)
{
    return HasHeaderChecksum(image) && StoredHeaderChecksum(image) == ComputeHeaderChecksum(image);
}

void StoreHeaderChecksum(std::vector<std::uint8_t>& image)
{
    const std::uint16_t sum = ComputeHeaderChecksum(image);
    image[ChecksumOffset] = std::uint8_t(sum >> 8);
    image[ChecksumOffset + 1] = std::uint8_t(sum & 0xFF);
}
