/*
 * Makes ROM images from a seed, turns them into copier dumps and back, and reads or changes
 * checksums and single font pixels in them. The functions share no state: each works on the byte
 * vector it is given, and the random ones seed their own generator. The checksum and pixel setters
 * change the image in place, so a checksum that is to be valid must be set after the last change
 * to the bytes it covers.
 */
#include "RomFactory.h"

#include "fontdata/Palette.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

std::vector<std::uint8_t> MakeRom(const TRelease& release, std::size_t size, std::uint32_t seed, TFontFill fill)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> rom(size);
    // Noise goes everywhere first; the serial and then the fonts are written over it, so this
    // order must stay.
    for (auto& b : rom)
        b = std::uint8_t(rng());
    // The size test here and in the font loop lets an image be too small for its serial or fonts:
    // what does not fit is left out.
    for (int i = 0; i < SerialLength && std::size_t(SerialOffset + i) < size; ++i) {
        // The serial is hex text, two digits a byte, so "4A" becomes 0x4A.
        const std::string hex(release.Serial.substr(std::size_t(2 * i), 2));
        rom[std::size_t(SerialOffset + i)] = std::uint8_t(std::stoi(hex, nullptr, 16));
    }
    auto nibble = [&]() -> int {
        if (fill == TFontFill::AllCodes)
            return int(rng() % 16);
        // Draws a panel and takes its code, so the pixel has a code that the palette knows.
        return Palette[rng() % Palette.size()].Code;
    };
    for (FontSet set : AllFontSets) {
        const std::size_t offset = std::size_t(release.FontOffset(set));
        // One byte holds two pixels, so each step draws two nibbles.
        for (int k = 0; k < FontSetLayout(set).Bytes && offset + std::size_t(k) < size; ++k)
            rom[offset + std::size_t(k)] = std::uint8_t((nibble() << 4) | nibble());
    }
    return rom;
}

std::vector<std::uint8_t> MakeCopierDump(const std::vector<std::uint8_t>& plain, std::uint32_t seed)
{
    if (plain.size() % 16384 != 0)
        throw std::invalid_argument("a copier dump needs whole 16 KiB blocks");
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> dump;
    dump.reserve(512 + plain.size());
    for (int i = 0; i < 512; ++i)
        dump.push_back(i == 8 ? 0xAA : i == 9 ? 0xBB : std::uint8_t(rng()));
    for (std::size_t block = 0; block < plain.size(); block += 16384) {
        // Odd addresses come first: for the first block, dump byte 512 is plain byte 1 and dump
        // byte 512 + 8192 is plain byte 0.
        for (std::size_t a = block + 1; a < block + 16384; a += 2)
            dump.push_back(plain[a]);
        for (std::size_t a = block; a < block + 16384; a += 2)
            dump.push_back(plain[a]);
    }
    return dump;
}

std::vector<std::uint8_t> UndumpCopierDump(const std::vector<std::uint8_t>& dump)
{
    if (dump.size() < 512 || (dump.size() - 512) % 16384 != 0)
        throw std::invalid_argument("not a copier dump of whole blocks");
    std::vector<std::uint8_t> plain(dump.size() - 512);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::size_t block = i / 16384 * 16384, within = i % 16384;
        // The inverse of the order above, found for each plain byte: byte 3 is odd and comes from
        // 512 + 1 = 513, byte 2 is even and comes from 512 + 8192 + 1 = 8705.
        plain[i] = dump[512 + block + (within % 2 == 1 ? within / 2 : 8192 + within / 2)];
    }
    return plain;
}

std::uint16_t HeaderChecksumOf(const std::vector<std::uint8_t>& image)
{
    unsigned sum = 0;
    // An image with fewer than two bytes after offset 512 has the sum 0.
    for (std::size_t i = 512; i + 1 < image.size(); i += 2)
        sum = (sum + unsigned(image[i]) * 256 + image[i + 1]) % 65536;
    return std::uint16_t(sum);
}

void SetHeaderChecksum(std::vector<std::uint8_t>& image, bool valid)
{
    // The sum starts at byte 512, so storing it at 398 does not alter it. Adding 0x0101 makes both
    // stored bytes wrong, even when the sum wraps: 0xFFFF becomes 0x0100.
    const std::uint16_t sum = std::uint16_t(HeaderChecksumOf(image) + (valid ? 0 : 0x0101));
    image.at(398) = std::uint8_t(sum >> 8);
    image.at(399) = std::uint8_t(sum & 0xFF);
}

namespace {

// The byte of a font pixel and whether it is the high nibble. The widths are
// the sets' pixel widths, written here rather than taken from the editor.
std::pair<std::size_t, bool> FontNibblePlace(const TRelease& release, FontSet set, int column, int row)
{
    const int width = set == FontSet::Main ? 392 : 368;
    // Without the column check, column 392 of Main's row 0 would quietly name column 0 of row 1.
    if (column < 0 || column >= width || row < 0 || row >= FontHeight)
        throw std::out_of_range("no such font pixel");
    // Main's column 5 in row 2 is pixel 2 * 392 + 5 = 789: byte 394 of the set, low nibble, as 789
    // is odd.
    const int pixel = row * width + column;
    return {std::size_t(release.FontOffset(set)) + std::size_t(pixel / 2), pixel % 2 == 0};
}

} // namespace

int FontNibble(const std::vector<std::uint8_t>& image, const TRelease& release, FontSet set, int column, int row)
{
    const auto [at, high] = FontNibblePlace(release, set, column, row);
    return high ? image.at(at) >> 4 : image.at(at) & 0x0F;
}

void SetFontNibble(std::vector<std::uint8_t>& image, const TRelease& release, FontSet set, int column, int row,
                   int code)
{
    const auto [at, high] = FontNibblePlace(release, set, column, row);
    std::uint8_t& byte = image.at(at);
    // The mask cuts the code to four bits, so a larger one cannot spill into the neighbouring
    // pixel.
    byte = high ? std::uint8_t(((code & 0x0F) << 4) | (byte & 0x0F)) : std::uint8_t((byte & 0xF0) | (code & 0x0F));
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators take the bytes raw; formatted reading would skip those that look
    // like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
