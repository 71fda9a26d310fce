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

struct TPaletteEntry {
    int Code;         // 0..15
    char Digit;       // the code as one upper-case hexadecimal digit
    TColor32 Color;   // opaque
};

// The ten palette colours in code order; entry i is the colour of Panel(i+1).
extern const std::array<TPaletteEntry, 10> Palette;

// The six codes without a palette colour and the colours they decode to.
extern const std::array<TPaletteEntry, 6> UnpaletteCodes;

// Colour of the 4-bit pixel `code` (0..15): the palette colour, or the fixed
// colour of an unused code. The decoder's conversion. Values outside 0..15
// (never read from a ROM) give opaque white, which has no code.
TColor32 GetColor(int code);

// The code whose colour has exactly this red, green and blue (any of the
// 16), or none. Alpha plays no part. The encoder's conversion.
std::optional<int> GetColorHEX(TColor32 c);

// True for the ten codes of the game's palette; false for 2, 5, A, B, D, E.
bool HasPaletteColor(int code);

// "#RRGGBB", upper-case digits; alpha is left out.
std::string ColorHex(TColor32 c);

// The palette entry (one of the ten panels' colours) nearest to `c`: the
// smallest sum of the squared differences of red, green and blue; of
// entries equally near, the one with the lower code. Alpha plays no part.
// What Replace Colours Outside the Palette puts in place of a colour that
// has no code.
const TPaletteEntry& NearestPaletteEntry(TColor32 c);

