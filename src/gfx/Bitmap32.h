// A small 32-bit ARGB pixel buffer: the one picture type the editor's layers
// share. Pixels are TColor32 values (alpha in bits 24-31, red 16-23, green
// 8-15, blue 0-7), row-major, top row first; pixel (x, y) is element
// x + y * Width() of Bits().
//
// Drawing rules, which every view of the editor depends on:
//  * Opaque drawing replaces all four channels of the destination.
//  * Blend drawing mixes the colour channels toward the source by the
//    source's alpha (see BlendPixel); the destination keeps its alpha.
//  * A rectangle copy of equal sizes is a plain copy; of different sizes a
//    nearest-neighbour stretch in which destination pixel (x, y), counted from
//    the destination rectangle's corner, takes source pixel
//    (srcLeft + x * srcW / dstW, srcTop + y * srcH / dstH), floored.
//  * A source rectangle reaching outside the source is cut to the source's
//    bounds, and the destination rectangle by the same amounts at the same
//    edges; writes outside the destination bitmap are dropped.
#pragma once

#include <cstdint>
#include <vector>

using TColor32 = std::uint32_t;

constexpr TColor32 Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr std::uint8_t RedOf(TColor32 c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t GreenOf(TColor32 c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t BlueOf(TColor32 c) { return std::uint8_t(c); }
constexpr std::uint8_t AlphaOf(TColor32 c) { return std::uint8_t(c >> 24); }

// Left, top, right, bottom; right and bottom exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

enum class TDrawMode { dmOpaque, dmBlend };

// Mixes the colour channels of `dst` toward those of `src` by src's alpha a:
// each channel c with source channel s becomes
//     c + floor((s * a + 128) / 256) - floor((c * a + 128) / 256).
// The result keeps dst's alpha.
TColor32 BlendPixel(TColor32 src, TColor32 dst);

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height) { SetSize(width, height); }

    // Resizes; every pixel becomes 0 (transparent black). Negative sizes are
    // taken as 0.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    TRect BoundsRect() const { return {0, 0, width_, height_}; }

    TColor32* Bits() { return pixels_.data(); }
    const TColor32* Bits() const { return pixels_.data(); }
    TColor32* ScanLine(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const TColor32* ScanLine(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }

    // Unchecked direct access; callers keep (x, y) inside the bitmap.
    TColor32 Pixel(int x, int y) const { return pixels_[std::size_t(x) + std::size_t(y) * std::size_t(width_)]; }
    void SetPixel(int x, int y, TColor32 c) { pixels_[std::size_t(x) + std::size_t(y) * std::size_t(width_)] = c; }

    void Clear(TColor32 c);

    TDrawMode DrawMode = TDrawMode::dmOpaque;

    // Draws the whole bitmap into `dst` with its top-left corner at (x, y),
    // clipped to dst, in this bitmap's DrawMode.
    void DrawTo(TBitmap32& dst, int x, int y) const;

    // Copies srcRect of this bitmap onto dstRect of `dst` (plain copy for
    // equal sizes, nearest-neighbour stretch otherwise), in this bitmap's
    // DrawMode, after the source cut described above. `dst` is another bitmap
    // than this one.
    void DrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const;

    friend bool operator==(const TBitmap32& a, const TBitmap32& b)
    {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor32> pixels_;
};
