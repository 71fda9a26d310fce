// A generated ROM whose two font sets hold simple glyph-like shapes of our
// own drawing (dark strokes on each set's background), for screenshots and
// hand testing. Bytes outside the fonts are pseudo-random.
#pragma once

#include "fontdata/RomImage.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> MakeDemoRom(const TRelease& release, std::uint32_t seed = 1);
