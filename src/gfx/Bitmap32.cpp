#include "Bitmap32.h"

#include <algorithm>
#include <cstring>

namespace {

inline unsigned MixChannel(unsigned c, unsigned s, unsigned a)
{
    return c + (s * a + 128) / 256 - (c * a + 128) / 256;
}

// Writes one run of `count` source pixels onto `dst` in the given mode.
inline void PutRun(TColor32* dst, const TColor32* src, int count, TDrawMode mode)
{
    if (mode == TDrawMode::dmOpaque) {
        std::memcpy(dst, src, std::size_t(count) * sizeof(TColor32));
        return;
    }
    for (int i = 0; i < count; ++i)
        dst[i] = BlendPixel(src[i], dst[i]);
}

} // namespace

TColor32 BlendPixel(TColor32 src, TColor32 dst)
{
    const unsigned a = AlphaOf(src);
    if (a == 0)
        return dst;
    const unsigned r = MixChannel(RedOf(dst), RedOf(src), a);
    const unsigned g = MixChannel(GreenOf(dst), GreenOf(src), a);
    const unsigned b = MixChannel(BlueOf(dst), BlueOf(src), a);
    return (dst & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

void TBitmap32::SetSize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
}

void TBitmap32::Clear(TColor32 c)
{
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void TBitmap32::DrawTo(TBitmap32& dst, int x, int y) const
{
    DrawTo(dst, TRect{x, y, x + width_, y + height_}, BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32& dst, const TRect& dstRectIn, const TRect& srcRectIn) const
{
    TRect s = srcRectIn;
    TRect d = dstRectIn;
    // Cut the source to this bitmap, moving the destination edges by the same amounts.
    if (s.Left < 0) { d.Left -= s.Left; s.Left = 0; }
    if (s.Top < 0) { d.Top -= s.Top; s.Top = 0; }
    if (s.Right > width_) { d.Right -= s.Right - width_; s.Right = width_; }
    if (s.Bottom > height_) { d.Bottom -= s.Bottom - height_; s.Bottom = height_; }
    if (s.IsEmpty() || d.IsEmpty() || dst.Empty())
        return;

    const int sw = s.Width(), sh = s.Height();
    const int dw = d.Width(), dh = d.Height();

    // Destination pixels actually inside dst.
    const int x0 = std::max(d.Left, 0), x1 = std::min(d.Right, dst.width_);
    const int y0 = std::max(d.Top, 0), y1 = std::min(d.Bottom, dst.height_);
    if (x0 >= x1 || y0 >= y1)
        return;

    if (sw == dw && sh == dh) {
        for (int y = y0; y < y1; ++y) {
            const TColor32* src = ScanLine(s.Top + (y - d.Top)) + s.Left + (x0 - d.Left);
            PutRun(dst.ScanLine(y) + x0, src, x1 - x0, DrawMode);
        }
        return;
    }

    // Nearest-neighbour stretch. The floored quotients (i * sw) / dw and
    // (j * sh) / dh are stepped along with their remainders rather than
    // divided out for every column and row: a 64-bit division per pixel
    // costs more than the copy itself. Columns are mapped once; a destination
    // row that takes the same source row as the row above it is, in opaque
    // mode, a copy of that row.
    const std::size_t n = std::size_t(x1 - x0);
    std::vector<int> srcX(n);
    {
        const std::int64_t start = std::int64_t(x0 - d.Left) * sw;
        int q = s.Left + int(start / dw);
        std::int64_t r = start % dw;
        const int stepQ = sw / dw, stepR = sw % dw;
        for (std::size_t i = 0; i < n; ++i) {
            srcX[i] = q;
            q += stepQ;
            r += stepR;
            if (r >= dw) {
                r -= dw;
                ++q;
            }
        }
    }
    // When every source column is repeated many times, the columns as runs:
    // run k covers destination columns runStart[k] .. runStart[k + 1] - 1,
    // all taking source column srcX[runStart[k]]. Short runs are gathered.
    const bool longRuns = std::int64_t(dw) >= 8 * std::int64_t(sw);
    std::vector<std::size_t> runStart;
    if (longRuns) {
        runStart.reserve(std::size_t(sw) + 2);
        for (std::size_t i = 0; i < n; ++i)
            if (i == 0 || srcX[i] != srcX[i - 1])
                runStart.push_back(i);
        runStart.push_back(n);
    }

    const std::int64_t startY = std::int64_t(y0 - d.Top) * sh;
    int sy = s.Top + int(startY / dh);
    std::int64_t ry = startY % dh;
    const int stepQY = sh / dh, stepRY = sh % dh;
    int lastSrcY = -1;
    TColor32* lastDstRow = nullptr;
    for (int y = y0; y < y1; ++y) {
        TColor32* out = dst.ScanLine(y) + x0;
        const TColor32* src = ScanLine(sy);
        if (DrawMode == TDrawMode::dmBlend) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = BlendPixel(src[srcX[i]], out[i]);
        } else if (sy == lastSrcY) {
            std::memcpy(out, lastDstRow, n * sizeof(TColor32));
        } else if (longRuns) {
            for (std::size_t k = 0; k + 1 < runStart.size(); ++k)
                std::fill(out + runStart[k], out + runStart[k + 1], src[srcX[runStart[k]]]);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = src[srcX[i]];
        }
        lastSrcY = sy;
        lastDstRow = out;
        sy += stepQY;
        ry += stepRY;
        if (ry >= dh) {
            ry -= dh;
            ++sy;
        }
    }
}
