#include "FontSet.h"

#include "Palette.h"

const TFontSetLayout& FontSetLayout(FontSet set)
{
    static const TFontSetLayout main{"Main", 392, 196, 1372, 7, 382, CodeColor(15)};
    static const TFontSetLayout yellow{"Yellow", 368, 184, 1288, 7, 359, CodeColor(12)};
    return set == 0 ? main : yellow;
}
