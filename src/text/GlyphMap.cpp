#include "GlyphMap.h"

#include "fontdata/Errors.h"

bool IsScalarValue(long long codePoint)
{
    return codePoint >= 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

std::string GlyphFault(FontSet, const TGlyph&) { return {}; }

void TGlyphMap::SetLineHeight(int lineHeight) { lineHeight_ = lineHeight < MinLineHeight ? MinLineHeight : lineHeight; }

const TGlyph* TGlyphMap::Find(char32_t id) const
{
    const auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void TGlyphMap::SetGlyph(const TGlyph& glyph) { glyphs_[glyph.Id] = glyph; }
bool TGlyphMap::RemoveGlyph(char32_t id) { return glyphs_.erase(id) > 0; }
int TGlyphMap::Kerning(char32_t, char32_t) const { return 0; }
void TGlyphMap::SetKerning(char32_t, char32_t, int) {}

TGlyphMap ParseGlyphMap(std::string_view, const QString&) { throw EInternalError("not yet"); }
TGlyphMap ReadGlyphMap(const QString&) { throw EInternalError("not yet"); }
std::string GlyphMapText(const TGlyphMap&, const QString&) { return {}; }
void WriteGlyphMap(const TGlyphMap&, const TBitmap32&, const QString&) {}
QString PagePicturePath(const QString& mapPath) { return mapPath; }
QString DefaultGlyphMapPath(const QString& romPath, FontSet) { return romPath; }
