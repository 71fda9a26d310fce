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
