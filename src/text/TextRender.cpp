#include "TextRender.h"

std::vector<std::u32string> SplitLines(std::string_view, const QString&) { return {}; }
std::optional<std::u32string> DecodeUtf8(std::string_view) { return {}; }
std::string EncodeUtf8(std::u32string_view) { return {}; }
std::string EncodeUtf8(char32_t) { return {}; }
TLineMeasure MeasureLine(const TGlyphMap&, std::u32string_view, bool) { return {}; }
TBitmap32 RenderLine(const TGlyphMap&, const TBitmap32&, std::u32string_view, const TRenderOptions&) { return {}; }
TBitmap32 RenderLines(const TGlyphMap&, const TBitmap32&, const std::vector<std::u32string>&, const TRenderOptions&)
{
    return {};
}
