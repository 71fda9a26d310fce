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

    // Nearest-neighbour stretch. Columns are mapped once. A destination row
    // that takes the same source row as the row above it is, in opaque mode,
    // a copy of that row: the edit box repeats each of its 7 source rows
    // about 43 times.
    std::vector<int> srcX(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        srcX[std::size_t(x - x0)] = s.Left + int((std::int64_t(x - d.Left) * sw) / dw);
    int lastSrcY = -1;
    for (int y = y0; y < y1; ++y) {
        const int sy = s.Top + int((std::int64_t(y - d.Top) * sh) / dh);
        TColor32* out = dst.ScanLine(y) + x0;
        if (DrawMode == TDrawMode::dmBlend) {
            const TColor32* src = ScanLine(sy);
            for (std::size_t i = 0; i < srcX.size(); ++i)
                out[i] = BlendPixel(src[srcX[i]], out[i]);
        } else if (sy == lastSrcY) {
            std::memcpy(out, out - dst.width_, srcX.size() * sizeof(TColor32));
        } else {
            const TColor32* src = ScanLine(sy);
            for (std::size_t i = 0; i < srcX.size(); ++i)
                out[i] = src[srcX[i]];
        }
        lastSrcY = sy;
    }
}
