#include "RomFactory.h"

#include "fontdata/Palette.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::vector<std::uint8_t> MakeRom(const TRelease& release, std::size_t size, std::uint32_t seed, TFontFill fill)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> rom(size);
    for (auto& b : rom)
        b = std::uint8_t(rng());
    for (int i = 0; i < SerialLength && std::size_t(SerialOffset + i) < size; ++i) {
        const std::string hex(release.Serial.substr(std::size_t(2 * i), 2));
        rom[std::size_t(SerialOffset + i)] = std::uint8_t(std::stoi(hex, nullptr, 16));
    }
    auto nibble = [&]() -> int {
        if (fill == TFontFill::AllCodes)
            return int(rng() % 16);
        return Palette[rng() % Palette.size()].Code;
    };
    for (FontSet set : AllFontSets) {
        const std::size_t offset = std::size_t(release.FontOffset(set));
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
        plain[i] = dump[512 + block + (within % 2 == 1 ? within / 2 : 8192 + within / 2)];
    }
    return plain;
}

std::uint16_t HeaderChecksumOf(const std::vector<std::uint8_t>& image)
{
    unsigned sum = 0;
    for (std::size_t i = 512; i + 1 < image.size(); i += 2)
        sum = (sum + unsigned(image[i]) * 256 + image[i + 1]) % 65536;
    return std::uint16_t(sum);
}

void SetHeaderChecksum(std::vector<std::uint8_t>& image, bool valid)
{
    const std::uint16_t sum = std::uint16_t(HeaderChecksumOf(image) + (valid ? 0 : 0x0101));
    image.at(398) = std::uint8_t(sum >> 8);
    image.at(399) = std::uint8_t(sum & 0xFF);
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
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
