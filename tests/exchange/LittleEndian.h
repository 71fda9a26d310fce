// Writing little-endian fields into hand-made picture files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Overwrites bytes already present, low byte first, so 0x1234 becomes 34 12; operator[] neither
// grows nor checks b, so size it first.
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
