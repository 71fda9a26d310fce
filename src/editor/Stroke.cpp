/*
 * Keeps a stroke as a list with one entry per pixel, so Undo and Redo can write the entries in any
 * order with the same result.
 */
#include "Stroke.h"

#include <algorithm>

void TStroke::Record(int x, int y, TColor32 before, TColor32 after)
{
    for (TPixelChange& c : changes_)
        if (c.X == x && c.Y == y) {
            // Before stays as first recorded: painting A to B and back to A ends with Before ==
            // After, which Empty() counts as no change.
            c.After = after;
            return;
        }
    if (before != after)
        changes_.push_back({x, y, before, after});
}

bool TStroke::Empty() const
{
    return std::all_of(changes_.begin(), changes_.end(), [](const TPixelChange& c) { return c.Before == c.After; });
}

void TStroke::Undo(TBitmap32& pixels) const
{
    for (const TPixelChange& c : changes_)
        if (c.X < pixels.Width() && c.Y < pixels.Height())
            pixels.SetPixel(c.X, c.Y, c.Before);
}

void TStroke::Redo(TBitmap32& pixels) const
{
    for (const TPixelChange& c : changes_)
        if (c.X < pixels.Width() && c.Y < pixels.Height())
            pixels.SetPixel(c.X, c.Y, c.After);
}
