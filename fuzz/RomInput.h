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
//   body:              the Main set's bytes, then the Yellow set's, then up
//                      to MaxTailBytes bytes that follow the Yellow set.
//
// A built image has the release's serial at 387, font bytes from the body
// (those the body does not reach keep the filler), and a fixed filler of
// varied bytes everywhere else, so that a byte written where it should not be
// shows.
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
        std::vector<std::uint8_t> image(FontsEnd(r) + MaxTailBytes);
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

inline std::vector<std::uint8_t> ImageFromInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const std::uint8_t mode = data[0];
    const std::uint8_t* body = data + 1;
    std::size_t bodySize = size - 1;
    switch (mode & 3) {
    case Raw:
        return std::vector<std::uint8_t>(body, body + bodySize);
    case Cut: {
        const TRelease& release = ReleaseOfMode(mode);
        std::size_t length = 0;
        for (std::size_t i = 0; i < 3 && i < bodySize; ++i)
            length |= std::size_t(body[i]) << (8 * i);
        const std::size_t skip = std::min<std::size_t>(3, bodySize);
        std::vector<std::uint8_t> image = BuildImage(release, body + skip, bodySize - skip);
        image.resize(length % FontsEnd(release));
        return image;
    }
    default:
        return BuildImage(ReleaseOfMode(mode), body, bodySize);
    }
}

} // namespace fuzzrom
