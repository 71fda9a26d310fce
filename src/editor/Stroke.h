// One stroke of painting: every pixel of one font set it changed (font
// column, row), with the value the pixel had before the stroke and the value
// it has after. A pixel painted several times within a stroke is recorded
// once.
#pragma once

#include "gfx/Bitmap32.h"

#include <vector>

struct TPixelChange {
    int X, Y;          // font column and row
    TColor32 Before;   // before the stroke
    TColor32 After;    // after the stroke
};

class TStroke {
public:
    // Notes that pixel (x, y) went from `before` to `after`.
    void Record(int x, int y, TColor32 before, TColor32 after);
    // True when the stroke left every pixel as it found it.
    bool Empty() const;
    // Puts the pixels back as they were before / after the stroke.
    void Undo(TBitmap32& pixels) const;
    void Redo(TBitmap32& pixels) const;
    const std::vector<TPixelChange>& Changes() const { return changes_; }

private:
    std::vector<TPixelChange> changes_;
};
