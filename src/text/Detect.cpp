#include "Detect.h"

std::string MismatchText(const TDetectResult&) { return {}; }

TDetectResult DetectGlyphMap(const TBitmap32&, FontSet set, const std::u32string&, const TDetectOptions&)
{
    return {TGlyphMap(set)};
}
