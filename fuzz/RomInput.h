// How a fuzz input becomes a ROM image. A recognised image is about 450 KB,
// mostly bytes the editor never reads, so a raw input would almost never
// reach the decoder. The input is read as a small structure instead:
//
//   byte 0, bits 0-1:  0  a release MK image built from the body
//                      1  a release G image built from the body
//                      2  the body itself is the image (any bytes, any size)
//                      3  a built image (release MK, or G when bit 2 is set)
//                         cut to a length below the end of its fonts: the
//                         first 3 body bytes give the length, the rest is
//                         the body of the built image
//           bit 3:     kinds 0, 1: the built image, filled up to whole
//                      16 KiB blocks, is stored as a copier's interleaved
//                      dump behind a 512-byte header (0xAA 0xBB at bytes 8
//                      and 9)
//           bit 4:     kinds 0, 1: the header checksum at 398 is made valid
//   body:              the Main set's bytes, then the Yellow set's, then up
//                      to MaxTailBytes bytes that follow the Yellow set.
//
// A built image has the release's serial at 387, font bytes from the body
// (those the body does not reach keep the filler), and a fixed filler of
// varied bytes everywhere else, so that a byte written where it should not be
// shows.
//
// The copier layout and the checksum are written here again, apart from the
// editor's own code, as the fuzz target's reference.
#pragma once

#include "fontdata/FontSet.h"
#include "fontdata/RomImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzrom {

constexpr std::size_t MaxTailBytes = 4096;

enum TInputKind : std::uint8_t { BuiltMK = 0, BuiltG = 1, Raw = 2, Cut = 3 };
constexpr std::uint8_t InterleavedBit = 8;
constexpr std::uint8_t ValidChecksumBit = 16;

constexpr std::size_t DumpHeaderSize = 512;
constexpr std::size_t DumpBlockSize = 16384;

inline const TRelease& ReleaseOfMode(std::uint8_t mode)
{
    const std::uint8_t kind = mode & 3;
    if (kind == BuiltG || (kind == Cut && (mode & 4)))
        return ReleaseG();
    return ReleaseMK();
}

// The length a recognised image of `release` needs to hold both sets.
inline std::size_t FontsEnd(const TRelease& release)
{
    return std::size_t(release.YellowFontOffset) + std::size_t(FontSetLayout(FontSet::Yellow).Bytes);
}

// The filler with the release's serial, up to the end of the fonts. Made once
// a release: the fuzz targets build thousands of images a second.
inline const std::vector<std::uint8_t>& Filler(const TRelease& release)
{
    auto make = [](const TRelease& r) {
        // Up to whole copier blocks, so a dump can be filled from it.
        const std::size_t size = (FontsEnd(r) + MaxTailBytes + DumpBlockSize - 1) / DumpBlockSize * DumpBlockSize;
        std::vector<std::uint8_t> image(size);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = std::uint8_t((i * 131u) ^ (i >> 8) ^ 0x5Au);
        for (int i = 0; i < SerialLength; ++i) {
            const std::string hex(r.Serial.substr(std::size_t(2 * i), 2));
            image[std::size_t(SerialOffset + i)] = std::uint8_t(std::stoi(hex, nullptr, 16));
        }
        return image;
    };
    static const std::vector<std::uint8_t> mk = make(ReleaseMK());
    static const std::vector<std::uint8_t> g = make(ReleaseG());
    return &release == &ReleaseG() ? g : mk;
}

inline std::vector<std::uint8_t> BuildImage(const TRelease& release, const std::uint8_t* body, std::size_t size)
{
    const std::size_t mainBytes = std::size_t(FontSetLayout(FontSet::Main).Bytes);
    const std::size_t yellowBytes = std::size_t(FontSetLayout(FontSet::Yellow).Bytes);
    const std::size_t tail = size > mainBytes + yellowBytes ? std::min(size - mainBytes - yellowBytes, MaxTailBytes) : 0;

    const std::vector<std::uint8_t>& filler = Filler(release);
    std::vector<std::uint8_t> image(filler.begin(), filler.begin() + std::ptrdiff_t(FontsEnd(release) + tail));
    const std::size_t mainPart = std::min(size, mainBytes);
    std::copy_n(body, mainPart, image.begin() + release.MainFontOffset);
    if (size > mainBytes) {
        const std::size_t yellowPart = std::min(size - mainBytes, yellowBytes);
        std::copy_n(body + mainBytes, yellowPart, image.begin() + release.YellowFontOffset);
    }
    std::copy_n(body + mainBytes + yellowBytes, tail, image.begin() + std::ptrdiff_t(FontsEnd(release)));
    return image;
}

// The header checksum: the big-endian words from byte 512 to the end,
// summed modulo 65536. Only for images of at least 512 bytes and even length.
inline bool HasChecksum(const std::vector<std::uint8_t>& image)
{
    return image.size() >= 512 && image.size() % 2 == 0;
}

inline std::uint16_t Checksum(const std::vector<std::uint8_t>& image)
{
    // Eight words a step where it can: the fuzzer traces every comparison a
    // loop makes, and a recognised image has 225 000 words or more. The sum
    // may wrap at 2^32: 65536 divides that, so the low 16 bits stay right.
    auto word = [&](std::size_t at) { return (std::uint32_t(image[at]) << 8) + image[at + 1]; };
    std::uint32_t sum = 0;
    std::size_t i = 512;
    for (; i + 16 <= image.size(); i += 16)
        sum += word(i) + word(i + 2) + word(i + 4) + word(i + 6) + word(i + 8) + word(i + 10) + word(i + 12)
               + word(i + 14);
    for (; i + 1 < image.size(); i += 2)
        sum += word(i);
    return std::uint16_t(sum & 0xFFFF);
}

inline std::uint16_t StoredChecksum(const std::vector<std::uint8_t>& image)
{
    return std::uint16_t((image[398] << 8) | image[399]);
}

// Whether a file has the copier header's marks and whole blocks after it.
inline bool HasDumpShape(const std::vector<std::uint8_t>& file)
{
    return file.size() > DumpHeaderSize && (file.size() - DumpHeaderSize) % DumpBlockSize == 0 && file[8] == 0xAA
           && file[9] == 0xBB;
}

// Plain image <-> dump: block byte i < 8192 is image byte 2i + 1 of the
// block, block byte 8192 + i is image byte 2i.
inline std::vector<std::uint8_t> Undump(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> image(file.size() - DumpHeaderSize);
    for (std::size_t block = 0; block < image.size(); block += DumpBlockSize) {
        const std::uint8_t* odd = file.data() + DumpHeaderSize + block;
        const std::uint8_t* even = odd + DumpBlockSize / 2;
        for (std::size_t i = 0; i < DumpBlockSize / 2; ++i) {
            image[block + 2 * i] = even[i];
            image[block + 2 * i + 1] = odd[i];
        }
    }
    return image;
}

inline std::vector<std::uint8_t> Dump(const std::vector<std::uint8_t>& image)
{
    std::vector<std::uint8_t> file(DumpHeaderSize + image.size());
    for (std::size_t i = 0; i < DumpHeaderSize; ++i)
        file[i] = std::uint8_t(i * 7 + 3);
    file[8] = 0xAA;
    file[9] = 0xBB;
    for (std::size_t block = 0; block < image.size(); block += DumpBlockSize) {
        std::uint8_t* odd = file.data() + DumpHeaderSize + block;
        std::uint8_t* even = odd + DumpBlockSize / 2;
        for (std::size_t i = 0; i < DumpBlockSize / 2; ++i) {
            even[i] = image[block + 2 * i];
            odd[i] = image[block + 2 * i + 1];
        }
    }
    return file;
}

// A fuzz input made into a ROM file.
struct TRomFile {
    std::vector<std::uint8_t> File;
    // Kinds 0 and 1 with the interleaved bit: the plain image the dump was
    // made from, so that the fuzz target need not de-interleave it again.
    std::vector<std::uint8_t> DumpedImage;
};

inline TRomFile RomFileFromInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const std::uint8_t mode = data[0];
    const std::uint8_t* body = data + 1;
    std::size_t bodySize = size - 1;
    switch (mode & 3) {
    case Raw:
        return {std::vector<std::uint8_t>(body, body + bodySize), {}};
    case Cut: {
        const TRelease& release = ReleaseOfMode(mode);
        std::size_t length = 0;
        for (std::size_t i = 0; i < 3 && i < bodySize; ++i)
            length |= std::size_t(body[i]) << (8 * i);
        const std::size_t skip = std::min<std::size_t>(3, bodySize);
        std::vector<std::uint8_t> image = BuildImage(release, body + skip, bodySize - skip);
        image.resize(length % FontsEnd(release));
        return {std::move(image), {}};
    }
    default: {
        const TRelease& release = ReleaseOfMode(mode);
        std::vector<std::uint8_t> image = BuildImage(release, body, bodySize);
        if (mode & InterleavedBit) {
            const std::vector<std::uint8_t>& filler = Filler(release);
            const std::size_t blocks = (image.size() + DumpBlockSize - 1) / DumpBlockSize;
            image.insert(image.end(), filler.begin() + std::ptrdiff_t(image.size()),
                         filler.begin() + std::ptrdiff_t(blocks * DumpBlockSize));
        }
        if ((mode & ValidChecksumBit) && HasChecksum(image)) {
            const std::uint16_t sum = Checksum(image);
            image[398] = std::uint8_t(sum >> 8);
            image[399] = std::uint8_t(sum & 0xFF);
        }
        if (mode & InterleavedBit)
            return {Dump(image), std::move(image)};
        return {std::move(image), {}};
    }
    }
}

} // namespace fuzzrom
