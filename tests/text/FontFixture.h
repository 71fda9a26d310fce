// Small font bitmaps painted by hand for the text tests, and pictures read
// back as rows of characters, so expected pixels can be written out as
// strings like "..##.#".
//
// Characters: '.' the set's background colour, '#' code 1 (black), 'o' code 3
// (brown), 'F' code 15 (Main's background, a glyph colour in Yellow), 'M'
// the missing-character placeholder; '?' any other colour.
#pragma once

#include "fontdata/FontSet.h"
#include "fontdata/Palette.h"
#include "gfx/Bitmap32.h"
#include "text/TextRender.h"

#include <initializer_list>
#include <string>
#include <vector>

using TRows = std::vector<std::string>;

// The set's font bitmap, every pixel its background colour.
inline TBitmap32 BlankFont(FontSet set)
{
    const TFontSetLayout& layout = FontSetLayout(set);
    TBitmap32 font(layout.Width, FontHeight);
    font.Clear(layout.BackColor);
    return font;
}

// Paints `rows` (top row first, one character a column) into `font` from
// column `x`; '.' leaves the pixel as it is.
inline void Paint(TBitmap32& font, int x, const TRows& rows)
{
    for (int y = 0; y < int(rows.size()); ++y)
        for (int i = 0; i < int(rows[std::size_t(y)].size()); ++i) {
            const char c = rows[std::size_t(y)][std::size_t(i)];
            if (c == '#')
                font.SetPixel(x + i, y, GetColor(1));
            else if (c == 'o')
                font.SetPixel(x + i, y, GetColor(3));
            else if (c == 'F')
                font.SetPixel(x + i, y, GetColor(15));
        }
}

// Paints whole columns first .. last (all 7 rows) in code 1.
inline void PaintColumns(TBitmap32& font, int first, int last)
{
    for (int x = first; x <= last; ++x)
        for (int y = 0; y < FontHeight; ++y)
            font.SetPixel(x, y, GetColor(1));
}

// The picture's rows as characters; '.' is `set`'s background colour.
inline TRows RowsOf(const TBitmap32& picture, FontSet set)
{
    TRows rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            row += c == FontSetLayout(set).BackColor ? '.'
                   : c == GetColor(1)                ? '#'
                   : c == GetColor(3)                ? 'o'
                   : c == GetColor(15)               ? 'F'
                   : c == MissingGlyphColor          ? 'M'
                                                     : '?';
        }
        rows.push_back(row);
    }
    return rows;
}
