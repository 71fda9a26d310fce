/*
 * Each set's measures are built once, on first call, with GetColor supplying the margin colour;
 * the shear is computed per row.
 */
#include "FontSet.h"

#include "Palette.h"

const TFontSetLayout& FontSetLayout(FontSet set)
{
    static const TFontSetLayout main{"Main", 392, 196, 1372, 7, 382, GetColor(15)};
    static const TFontSetLayout yellow{"Yellow", 368, 184, 1288, 7, 359, GetColor(12)};
    return set == FontSet::Main ? main : yellow;
}

int ItalicShift(int row)
{
    return row < 2 ? 2 : row < 4 ? 1 : 0;
}
