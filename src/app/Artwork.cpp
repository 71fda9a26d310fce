#include "Artwork.h"

#include "fontdata/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QColor PaletteColor(int code)
{
    const TColor32 c = GetColor(code);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The capitals the pictures spell with, 5 x 7 glyphs of our own, one row a
// string, '#' a set pixel.
struct TGlyph {
    char Letter;
    const char* Rows[7];
};
const TGlyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
};

// The rows of `letter`'s glyph; null for a letter without one (a space).
const char* const* GlyphRows(char letter)
{
    for (const TGlyph& g : kGlyphs)
        if (g.Letter == letter)
            return g.Rows;
    return nullptr;
}

void DrawGlyph(QPainter& p, const char* const rows[7], int left, int top, int cell, const QColor& ink,
               const QColor& shade)
{
    // Small cells get neither a gap nor a shadow: they would eat the glyph.
    const int gap = cell >= 4 ? 1 : 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (rows[y][x] == '#') {
                if (gap)
                    p.fillRect(left + x * cell + 2, top + y * cell + 2, cell - gap, cell - gap, shade);
                p.fillRect(left + x * cell, top + y * cell, cell - gap, cell - gap, ink);
            }
}

} // namespace

QFont EditorFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QImage DrawMainPicture()
{
    QImage image(500, 426, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    QLinearGradient sky(0, 0, 0, 426);
    sky.setColorAt(0, QColor(28, 30, 48));
    sky.setColorAt(1, QColor(58, 46, 70));
    p.fillRect(image.rect(), sky);

    // A faint pixel grid, like the edit box.
    // (One-pixel rectangles: translucent lines take a slow path, ten times dearer.)
    const QColor grid(255, 255, 255, 14);
    for (int x = 0; x < 500; x += 10)
        p.fillRect(x, 0, 1, 426, grid);
    for (int y = 0; y < 426; y += 10)
        p.fillRect(0, y, 500, 1, grid);

    // The word in big font pixels, on the Main set's light background.
    const int cell = 12;
    const int wordWidth = 5 * (5 * cell + cell) - cell;
    const int left = (500 - wordWidth) / 2;
    p.fillRect(left - 14, 70, wordWidth + 28, 7 * cell + 28, PaletteColor(15));
    const char word[] = "QUILL";
    for (int i = 0; word[i] != '\0'; ++i)
        DrawGlyph(p, GlyphRows(word[i]), left + i * 6 * cell, 84, cell, PaletteColor(1), PaletteColor(8));

    // The ten palette colours as a row of swatches.
    for (int i = 0; i < 10; ++i)
        p.fillRect(50 + i * 40, 230, 36, 36, PaletteColor(Palette[std::size_t(i)].Code));

    // A cartridge outline under the swatches.
    QPainterPath cart;
    cart.addRoundedRect(QRectF(190, 290, 120, 90), 8, 8);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(cart, QColor(92, 92, 104));
    p.fillRect(QRectF(205, 300, 90, 48), PaletteColor(12));
    for (int i = 0; i < 9; ++i)
        p.fillRect(QRectF(200 + i * 11.5, 366, 6, 14), QColor(200, 170, 60));
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawGlyph(p, GlyphRows('Q'), 240, 306, 5, PaletteColor(1), PaletteColor(9));

    // The title in font pixels too, 3 x 3 screen pixels each. The two lines
    // below are in the window's own font, whose font engine is loaded by
    // then: a text size of the picture's own would cost more than the rest
    // of the picture together.
    const char title[] = "QUILLMARCH FONT EDITOR";
    const int titleCell = 3, advance = 6 * titleCell;
    const int titleWidth = int(sizeof title - 1) * advance - titleCell;
    for (int i = 0; title[i] != '\0'; ++i)
        if (const char* const* rows = GlyphRows(title[i]))
            DrawGlyph(p, rows, (500 - titleWidth) / 2 + i * advance, 26, titleCell, QColor(238, 234, 240),
                      QColor(238, 234, 240));
    p.setFont(EditorFont());
    p.setPen(QColor(200, 196, 210));
    p.drawText(QRect(0, 192, 500, 20), Qt::AlignCenter, QStringLiteral("Open a ROM image to edit its Main and Yellow fonts"));
    p.drawText(QRect(0, 392, 500, 20), Qt::AlignCenter, QStringLiteral("File \u203A Open ROM"));
    return image;
}

QImage DrawAboutPicture()
{
    QImage image(159, 141, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(4, 4, 151, 133), PaletteColor(15));
    p.fillRect(QRect(4, 4, 151, 6), PaletteColor(12));
    DrawGlyph(p, GlyphRows('Q'), 22, 24, 16, PaletteColor(1), PaletteColor(8));
    // A quill crossing the glyph.
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath quill;
    quill.moveTo(150, 16);
    quill.cubicTo(120, 30, 96, 70, 84, 120);
    quill.cubicTo(104, 80, 128, 50, 150, 16);
    p.fillPath(quill, PaletteColor(3));
    p.setPen(QPen(PaletteColor(6), 2));
    p.drawLine(QPointF(84, 120), QPointF(78, 134));
    return image;
}

QImage DrawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal margin = size / 16.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 8.0, size / 8.0);
    p.fillPath(tile, PaletteColor(12));
    p.setRenderHint(QPainter::Antialiasing, false);
    // The glyph on whole pixels, as large as fits with a border.
    const int cell = std::max(1, (size - 2 * int(margin) - 2) / 8);
    const int left = (size - 5 * cell) / 2, top = (size - 7 * cell) / 2;
    DrawGlyph(p, GlyphRows('Q'), left, top, cell, PaletteColor(1), PaletteColor(3));
    return image;
}
