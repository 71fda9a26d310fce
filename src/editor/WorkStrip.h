// The work strip: the editable columns of one font set, upright or sheared.
//
// Upright: strip column x holds font column x + 7 for x = 0 .. W-1.
// Italic: the game's shear (ItalicBands in fontdata/FontSet.h): the rows form
// three bands, each moved right by its shift s (rows 0-1: s = 2; rows 2-3:
// s = 1; rows 4-6: s = 0), and strip column x of a band holds font column
// x + 7 - s. The italic strip is W + 1 wide; strip
// pixels that hold no font pixel keep the set's background colour. Rows 0-3
// carry no pixel of the last editable column, so nothing done in the italic
// view reaches that column of rows 0-3.
#pragma once

#include "fontdata/FontSet.h"
#include "gfx/Bitmap32.h"

struct TStripBand {
    int FirstRow, LastRow;   // inclusive
    // The band's shift: strip column = font column - FirstEditable +
    // FirstStripColumn, and the first strip column that holds a font pixel.
    int FirstStripColumn;
    int Columns;             // how many font columns the band holds
};

// The bands of a view: one band for upright, three for italic.
int StripBands(FontSet set, bool italic, TStripBand bands[3]);

int StripWidth(FontSet set, bool italic);

// The strip column that shows font column `fontColumn` of `row` in the view,
// or -1 when the strip does not hold that pixel (columns the editor never
// shows, and the last editable column of rows 0-3 in the italic view).
int StripColumnOf(FontSet set, bool italic, int fontColumn, int row);

// The font column that strip pixel (stripColumn, row) shows in the view, or
// -1 for a pixel that holds no font pixel (StripHoldsFontPixel is false).
int FontColumnOfStrip(FontSet set, bool italic, int stripColumn, int row);

// Whether strip pixel (stripColumn, row) holds a font pixel in the view.
// False for the italic strip's margins, which hold the set's background and
// take no paint or paste: rows 0-1 at columns 0 and 1, rows 2-3 at columns 0 and
// W, rows 4-6 at column W (W = EditableWidth); and for any place outside
// the strip.
bool StripHoldsFontPixel(FontSet set, bool italic, int stripColumn, int row);

// Sizes `strip` for the set and view, fills it with the set's background and
// copies the font pixels in. The strip is a view: it is built from the set's
// pixels whenever it is drawn or read and is never written back.
void BuildWorkStrip(const TBitmap32& fontBitmap, FontSet set, bool italic, TBitmap32& strip);
