/*
 * Describes each view as bands of rows with one shift each, and derives everything else from
 * StripBands: the column mappings in both directions, the margin test and the drawing. Because
 * they share that table, a pixel drawn in the strip maps back to the font column it came from.
 */
#include "WorkStrip.h"

int StripBands(FontSet set, bool italic, TStripBand bands[3])
{
    const int W = FontSetLayout(set).EditableWidth;
    if (!italic) {
        bands[0] = {0, FontHeight - 1, 0, W};
        return 1;
    }
    // The game's shear, in a strip one column wider than the set's editable
    // columns: every shifted band loses the last editable column.
    int n = 0;
    // With shift 2, W - 1 columns end at strip column W, the last of the W + 1; a full W would run
    // past it. The caller's array must have room for every entry of ItalicBands.
    for (const TItalicBand& band : ItalicBands)
        bands[n++] = {band.FirstRow, band.LastRow, band.Shift, band.Shift > 0 ? W - 1 : W};
    return n;
}

int StripWidth(FontSet set, bool italic)
{
    return FontSetLayout(set).EditableWidth + (italic ? 1 : 0);
}

int StripColumnOf(FontSet set, bool italic, int fontColumn, int row)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    TStripBand bands[3];
    const int n = StripBands(set, italic, bands);
    for (int i = 0; i < n; ++i) {
        const TStripBand& b = bands[i];
        const int k = fontColumn - layout.FirstEditable;
        // In italic row 0 (shift 2), font column 7 gives k = 0 and strip column 2; the last
        // editable column gives k = W - 1, which is not below Columns, so -1.
        if (row >= b.FirstRow && row <= b.LastRow)
            return k >= 0 && k < b.Columns ? b.FirstStripColumn + k : -1;
    }
    return -1;
}

int FontColumnOfStrip(FontSet set, bool italic, int stripColumn, int row)
{
    TStripBand bands[3];
    const int n = StripBands(set, italic, bands);
    for (int i = 0; i < n; ++i) {
        const TStripBand& b = bands[i];
        if (row >= b.FirstRow && row <= b.LastRow) {
            const int k = stripColumn - b.FirstStripColumn;
            return k >= 0 && k < b.Columns ? FontSetLayout(set).FirstEditable + k : -1;
        }
    }
    return -1;
}

bool StripHoldsFontPixel(FontSet set, bool italic, int stripColumn, int row)
{
    return FontColumnOfStrip(set, italic, stripColumn, row) >= 0;
}

void BuildWorkStrip(const TBitmap32& fontBitmap, FontSet set, bool italic, TBitmap32& strip)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    strip.SetSize(StripWidth(set, italic), FontHeight);
    strip.Clear(layout.BackColor);
    TStripBand bands[3];
    const int n = StripBands(set, italic, bands);
    for (int i = 0; i < n; ++i) {
        const TStripBand& b = bands[i];
        // Right and bottom edges are exclusive, hence LastRow + 1. Both rectangles have the same
        // size, so pixels are copied unscaled.
        const TRect src{layout.FirstEditable, b.FirstRow, layout.FirstEditable + b.Columns, b.LastRow + 1};
        const TRect dst{b.FirstStripColumn, b.FirstRow, b.FirstStripColumn + b.Columns, b.LastRow + 1};
        fontBitmap.DrawTo(strip, dst, src);
    }
}
