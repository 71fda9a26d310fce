// The ten-colour palette that links 4-bit pixel codes to colours.
//
// Codes pass between the layers as one upper-case hexadecimal digit. A
// colour is turned back into a code by its red, green and blue alone; alpha
// plays no part.
//
// Besides the ten palette colours, each of the six codes the game's palette
// leaves unused (2, 5, A, B, D, E) decodes to a colour of its own, loud and
// far from the ten, and encodes back to its code. So any recognised ROM that
// is opened and saved without edits is written back byte for byte. Those six
// colours have no palette panel: the pen never puts them down.
#pragma once

#include "gfx/Bitmap32.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct TPaletteEntry {
    int Code;         // 0..15
    char Digit;       // the code as one upper-case hexadecimal digit
    TColor32 Color;   // opaque
};

// The ten palette colours in code order; entry i is the colour of Panel(i+1).
extern const std::array<TPaletteEntry, 10> Palette;

// The six codes without a palette colour and the colours they decode to.
extern const std::array<TPaletteEntry, 6> UnpaletteCodes;

// Colour of `code` (0..15): the palette colour, or the fixed colour of an
// unused code.
TColor32 CodeColor(int code);

// The code of a colour by its red, green and blue (any of the 16), or none.
std::optional<int> ColorCode(TColor32 c);

// Colour of the pixel code written in hexadecimal digits ("C" or "c" give the
// same). A text that is no hexadecimal number throws EConvertError
// "'$<text>' is not a valid integer value". Values above 15 give opaque
// white, which has no code.
TColor32 GetColor(std::string_view HEXStr);

// The upper-case digit of the code whose colour has exactly these red, green
// and blue values, or "" when no code has them.
std::string GetColorHEX(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// True for the ten codes of the game's palette; false for 2, 5, A, B, D, E.
bool HasPaletteColour(int code);

// "#RRGGBB", upper-case digits; alpha is left out.
std::string ColourHex(TColor32 c);

// Turns "$" followed by hexadecimal digits into a number, as the encoder
// forms each ROM byte; "$" alone or any other text throws EConvertError.
int HexTextToInt(std::string_view dollarText);
