// Upper-case hexadecimal digits, for the texts that show bytes and 4-bit
// pixel codes (serials, "main-code-A", "\x1F").
#pragma once

#include <cstdint>
#include <string>

constexpr char HexDigits[] = "0123456789ABCDEF";

// The upper-case digit of the low four bits of `value`.
constexpr char HexDigit(unsigned value)
{
    return HexDigits[value & 15];
}

// `value` as eight upper-case hex digits ("1A2B3C4D"), as CRC-32s are shown.
inline std::string Hex8(std::uint32_t value)
{
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[std::size_t(i)] = HexDigit(value);
    return text;
}
