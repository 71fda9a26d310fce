// Upper-case hexadecimal digits, for the texts that show bytes and 4-bit
// pixel codes (serials, "main-code-A", "\x1F").
#pragma once

constexpr char HexDigits[] = "0123456789ABCDEF";

// The upper-case digit of the low four bits of `value`.
constexpr char HexDigit(unsigned value)
{
    return HexDigits[value & 15];
}
