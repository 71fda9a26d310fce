// Palette panels chosen by colour, for tests that paint: a pen that changes
// the pixels it lands on, or the pen that leaves a pixel as it is. Colours
// are compared on red, green and blue alone, as the encoder compares them.
#pragma once

#include "fontdata/Palette.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

inline bool SameRgb(TColor32 a, TColor32 b)
{
    return (a & 0x00FFFFFFu) == (b & 0x00FFFFFFu);
}

// The first palette panel (an index into Palette) whose colour is none of
// `colours`, so that painting it over a pixel of any of them is a change.
// Fails the test, and gives 0, when every panel's colour is among them.
inline int PanelNotIn(const std::vector<TColor32>& colours)
{
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        bool used = false;
        for (TColor32 c : colours)
            used = used || SameRgb(c, Palette[i].Color);
        if (!used)
            return int(i);
    }
    ADD_FAILURE() << "every palette colour is in use";
    return 0;
}

// The palette panel whose colour is `colour`, so that painting it over a
// pixel of that colour changes nothing; -1 when no panel has it.
inline int PanelOf(TColor32 colour)
{
    for (std::size_t i = 0; i < Palette.size(); ++i)
        if (SameRgb(colour, Palette[i].Color))
            return int(i);
    return -1;
}
