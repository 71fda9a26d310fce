// Pixel buffer: rectangle copy and nearest-neighbour stretch against a slow
// per-pixel reference, the blend formula, and clipping of whole-bitmap draws.
#include "gfx/Bitmap32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Every pixel distinct: x in red/green, y in blue, varied alpha.
TBitmap32 Pattern(int w, int h, std::uint32_t seed)
{
    TBitmap32 bmp(w, h);
    // x is split over red and green so that columns past 255 do not repeat column 0. The seed goes
    // into green's upper four bits and into alpha.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y,
                         Color32(std::uint8_t(x), std::uint8_t((x >> 8) + 16 * (seed & 15)), std::uint8_t(y),
                                 std::uint8_t(7 * x + 13 * y + seed)));
    return bmp;
}

// The generator is seeded, so a seed gives the same pixels on every run and a failure can be
// repeated.
TBitmap32 Noise(int w, int h, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    TBitmap32 bmp(w, h);
    // Fills the buffer as one run of w * h pixels, rows directly after each other. Alpha is random
    // too.
    for (int i = 0; i < w * h; ++i)
        bmp.Bits()[i] = TColor32(rng());
    return bmp;
}

// The copy as the drawing rules state it, one destination pixel at a time.
void ReferenceDraw(const TBitmap32& src, TBitmap32& dst, TRect d, TRect s, TDrawMode mode)
{
    // A source cut moves the destination edge by the same number of pixels, not scaled by the
    // stretch. In Cut_source_left_top, Left -5 and Top -3 move the destination's corner from (10,
    // 10) to (15, 13). The destination must be moved first, because the source edge is then
    // overwritten with 0.
    if (s.Left < 0) { d.Left += -s.Left; s.Left = 0; }
    if (s.Top < 0) { d.Top += -s.Top; s.Top = 0; }
    // The far edges work the same way: in Cut_source_right_bottom the source reaches 10 columns
    // and 6 rows past a 20x10 bitmap, so the destination shrinks from (52, 39) to (42, 33).
    if (s.Right > src.Width()) { d.Right -= s.Right - src.Width(); s.Right = src.Width(); }
    if (s.Bottom > src.Height()) { d.Bottom -= s.Bottom - src.Height(); s.Bottom = src.Height(); }
    // Tested after the cuts, since they can empty either rectangle: in Cut_leaves_no_destination,
    // Left becomes 5 while Right is 3. It also keeps the divisions by dw and dh away from zero.
    if (s.IsEmpty() || d.IsEmpty())
        return;
    // 64-bit values keep x * sw and y * sh from overflowing int.
    const long long sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    for (long long y = 0; y < dh; ++y)
        for (long long x = 0; x < dw; ++x) {
            const int tx = int(d.Left + x), ty = int(d.Top + y);
            // The destination is clipped per pixel and its rectangle is left alone, so the scale
            // does not change. In Destination_partly_outside_left_top the first visible column has
            // x = 30 and reads source column 30 * 20 / 90 = 6, not 0.
            if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height())
                continue;
            // The division rounds down. Stretching 10 columns to 500 repeats each one 50 times;
            // shrinking 50 to 7 reads columns 0, 7, 14, 21, 28, 35 and 42 and skips the rest.
            const TColor32 p = src.Pixel(int(s.Left + x * sw / dw), int(s.Top + y * sh / dh));
            dst.SetPixel(tx, ty, mode == TDrawMode::dmOpaque ? p : BlendPixel(p, dst.Pixel(tx, ty)));
        }
}

::testing::AssertionResult SameBitmap(const TBitmap32& actual, const TBitmap32& expected)
{
    // Sizes come first, because the loops below use the actual bitmap's bounds to read both.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << " vs "
                                             << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y))
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): " << std::hex
                                                     << actual.Pixel(x, y) << " vs " << expected.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Right and Bottom are exclusive: {7, 5, 27, 15} is 20 wide and 10 high. Either rectangle may
// reach outside its bitmap.
struct TRectCopyCase {
    const char* Name;
    int SrcW, SrcH, DstW, DstH;
    TRect DstRect, SrcRect;
    TDrawMode Mode;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const TRectCopyCase& c, std::ostream* os) { *os << c.Name; }

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
const TRectCopyCase kRectCopyCases[] = {
    {"EditBox_10x7_to_500x300", 10, 7, 500, 300, {0, 0, 500, 300}, {0, 0, 10, 7}, TDrawMode::dmOpaque},
    {"Overview_167x7_to_500x21", 167, 7, 500, 21, {0, 0, 500, 21}, {0, 0, 167, 7}, TDrawMode::dmOpaque},
    {"Overview_into_larger_buffer", 167, 7, 640, 40, {0, 0, 500, 21}, {0, 0, 167, 7}, TDrawMode::dmOpaque},
    {"SameSizeCopy_offsets", 40, 20, 50, 30, {7, 5, 27, 15}, {11, 3, 31, 13}, TDrawMode::dmOpaque},
    {"Shrink_both_axes", 50, 21, 20, 10, {3, 2, 10, 5}, {0, 0, 50, 21}, TDrawMode::dmOpaque},
    {"Shrink_one_axis_stretch_other", 40, 7, 30, 30, {0, 0, 13, 29}, {5, 0, 40, 7}, TDrawMode::dmOpaque},
    {"Stretch_offset_rects", 40, 30, 100, 100, {10, 20, 73, 61}, {5, 3, 25, 18}, TDrawMode::dmOpaque},
    {"Cut_source_left_top", 20, 10, 60, 40, {10, 10, 50, 30}, {-5, -3, 15, 8}, TDrawMode::dmOpaque},
    {"Cut_source_right_bottom", 20, 10, 60, 40, {4, 6, 52, 39}, {12, 4, 30, 16}, TDrawMode::dmOpaque},
    {"Cut_source_all_edges", 10, 7, 60, 40, {0, 0, 60, 40}, {-4, -2, 13, 9}, TDrawMode::dmOpaque},
    {"Cut_equal_sizes", 10, 7, 30, 20, {5, 5, 20, 17}, {-2, -3, 13, 9}, TDrawMode::dmOpaque},
    {"Source_entirely_outside", 10, 7, 30, 20, {0, 0, 30, 20}, {12, 0, 20, 7}, TDrawMode::dmOpaque},
    {"Cut_leaves_no_destination", 10, 7, 30, 20, {0, 0, 3, 7}, {-5, 0, 10, 7}, TDrawMode::dmOpaque},
    {"Destination_partly_outside_left_top", 20, 10, 50, 30, {-30, -10, 60, 40}, {0, 0, 20, 10}, TDrawMode::dmOpaque},
    {"Destination_partly_outside_right_bottom", 20, 10, 50, 30, {31, 17, 95, 66}, {2, 1, 20, 10}, TDrawMode::dmOpaque},
    {"Destination_entirely_outside", 20, 10, 50, 30, {50, 0, 80, 30}, {0, 0, 20, 10}, TDrawMode::dmOpaque},
    {"SameSize_partly_outside", 20, 10, 25, 12, {-6, 5, 14, 15}, {0, 0, 20, 10}, TDrawMode::dmOpaque},
    {"Blend_stretch", 10, 7, 53, 31, {-2, 1, 51, 30}, {0, 0, 10, 7}, TDrawMode::dmBlend},
    {"Blend_stretch_repeated_rows", 9, 3, 20, 20, {1, 1, 19, 17}, {0, 0, 9, 3}, TDrawMode::dmBlend},
    {"Blend_equal_sizes", 10, 7, 20, 10, {4, 2, 14, 9}, {0, 0, 10, 7}, TDrawMode::dmBlend},
};

class RectCopy : public ::testing::TestWithParam<TRectCopyCase> {};

TEST_P(RectCopy, MatchesPerPixelReference)
{
    const TRectCopyCase& c = GetParam();
    TBitmap32 src = Pattern(c.SrcW, c.SrcH, 3);
    // The mode belongs to the source bitmap, so it has to be set before DrawTo; the reference gets
    // it as an argument.
    src.DrawMode = c.Mode;
    TBitmap32 expected = Noise(c.DstW, c.DstH, 11);
    // Both targets start from the same noise, so a pixel written outside the permitted area shows
    // up as a difference.
    TBitmap32 actual = expected;

    ReferenceDraw(src, expected, c.DstRect, c.SrcRect, c.Mode);
    src.DrawTo(actual, c.DstRect, c.SrcRect);

    EXPECT_TRUE(SameBitmap(actual, expected));
}

INSTANTIATE_TEST_SUITE_P(Bitmap32, RectCopy, ::testing::ValuesIn(kRectCopyCases),
                         [](const ::testing::TestParamInfo<TRectCopyCase>& info) { return std::string(info.param.Name); });

// The destination parts each source pixel covers, written out by hand.
TEST(Bitmap32Stretch, EditWindowOntoEditBoxHasFixedCells)
{
    // Row r starts at 300 * r / 7 rounded up: 42.86 gives 43, 85.71 gives 86. Six rows are 43
    // pixels high and the last is 42; the final 300 is only the end of the range.
    const int rowStarts[] = {0, 43, 86, 129, 172, 215, 258, 300};
    TBitmap32 src = Pattern(10, 7, 0);
    TBitmap32 dst(500, 300);
    src.DrawTo(dst, dst.BoundsRect(), src.BoundsRect());
    for (int row = 0; row < 7; ++row)
        for (int y = rowStarts[row]; y < rowStarts[row + 1]; ++y)
            for (int x = 0; x < 500; ++x)
                ASSERT_EQ(dst.Pixel(x, y), src.Pixel(x / 50, row)) << "x " << x << " y " << y;
}

TEST(Bitmap32Stretch, OverviewColumnsAreThreeWideTheLastTwo)
{
    // 167 columns at three pixels each would need 501, one more than there is. By x * 167 / 500,
    // pixel 497 still falls in column 165 and 498 starts column 166.
    TBitmap32 src = Pattern(167, 7, 1);
    TBitmap32 dst(500, 21);
    src.DrawTo(dst, dst.BoundsRect(), src.BoundsRect());
    for (int col = 0; col < 167; ++col) {
        const int first = 3 * col, last = col == 166 ? 499 : 3 * col + 2;
        for (int x = first; x <= last; ++x)
            for (int y = 0; y < 21; ++y)
                ASSERT_EQ(dst.Pixel(x, y), src.Pixel(col, y / 3)) << "x " << x << " y " << y;
    }
    // The last column really is two pixels wide: column 165 ends at 497.
    EXPECT_EQ(dst.Pixel(497, 0), src.Pixel(165, 0));
    EXPECT_EQ(dst.Pixel(498, 0), src.Pixel(166, 0));
}

// Values worked out by hand from c + floor((s * a + 128) / 256) -
// floor((c * a + 128) / 256) for each colour channel c under source channel s.
TEST(BlendPixel, HandWorkedValues)
{
    const TColor32 cursor = Color32(255, 0, 0, 100);
    struct TCase {
        TColor32 Src, Dst, Expected;
    };
    // For example, 255 over 232 at alpha 100 gives 232 + 100 - 91 = 241, and 0 over 228 gives 228
    // + 0 - 89 = 139. In the last case alpha 1 is too weak to show: (30 + 128) / 256 rounds down
    // to 0.
    const TCase cases[] = {
        {cursor, Color32(0, 0, 0), Color32(100, 0, 0)},
        {cursor, Color32(255, 255, 255), Color32(255, 155, 155)},
        {cursor, Color32(232, 228, 232), Color32(241, 139, 141)},  // Main's background
        {cursor, Color32(232, 228, 0), Color32(241, 139, 0)},      // Yellow's background
        {cursor, Color32(33, 32, 33), Color32(120, 19, 20)},
        {Color32(0, 0, 255, 128), Color32(200, 100, 50), Color32(100, 50, 153)},
        {Color32(10, 20, 30, 1), Color32(0, 0, 0), Color32(0, 0, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BlendPixel(c.Src, c.Dst), c.Expected) << std::hex << c.Src << " over " << c.Dst;
}

// Properties over every source alpha: alpha 0 keeps the destination whole,
// alpha 255 gives the source (within the one unit the rounding allows),
// each channel lands between destination and source (within one unit),
// and the destination's alpha is always kept.
TEST(BlendPixel, PropertiesOverEveryAlpha)
{
    std::mt19937 rng(5);
    for (unsigned a = 0; a < 256; ++a)
        for (int i = 0; i < 200; ++i) {
            // The random alpha is replaced by the one under test; the destination keeps a random
            // alpha, so the check that it survives means something.
            const TColor32 src = (TColor32(rng()) & 0x00FFFFFFu) | (a << 24);
            const TColor32 dst = TColor32(rng());
            const TColor32 out = BlendPixel(src, dst);
            ASSERT_EQ(AlphaOf(out), AlphaOf(dst));
            if (a == 0) {
                ASSERT_EQ(out, dst);
            }
            for (int shift : {16, 8, 0}) {
                const int s = int((src >> shift) & 255), c = int((dst >> shift) & 255), o = int((out >> shift) & 255);
                // Full alpha is not exact, as the weight is 255 / 256: 255 over 0 gives 65153 /
                // 256, rounded down to 254.
                if (a == 255) {
                    ASSERT_LE(std::abs(o - s), 1) << std::hex << src << " over " << dst;
                }
                ASSERT_GE(o, std::min(s, c) - 1) << std::hex << src << " over " << dst;
                ASSERT_LE(o, std::max(s, c) + 1) << std::hex << src << " over " << dst;
            }
        }
}

TEST(Bitmap32Draw, BlendPatchAtPosition)
{
    TBitmap32 patch(10, 7);
    patch.Clear(Color32(255, 0, 0, 100));
    patch.DrawMode = TDrawMode::dmBlend;
    // Kept unchanged so that expected values blend from the original pixels, not from ones already
    // drawn.
    const TBitmap32 before = Noise(30, 12, 5);
    TBitmap32 dst = before;
    patch.DrawTo(dst, 6, 3);
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            // The 10x7 patch covers columns 6 to 15 and rows 3 to 9, wholly inside the target.
            const bool covered = x >= 6 && x < 16 && y >= 3 && y < 10;
            const TColor32 expected = covered ? BlendPixel(Color32(255, 0, 0, 100), before.Pixel(x, y)) : before.Pixel(x, y);
            ASSERT_EQ(dst.Pixel(x, y), expected) << "x " << x << " y " << y;
        }
}

TEST(Bitmap32Draw, OpaqueCopiesAllFourChannels)
{
    TBitmap32 src(4, 1);
    src.SetPixel(0, 0, 0);                       // transparent black
    // An opaque draw must not treat alpha 0 as "skip": this pixel and the one before have to
    // replace the background.
    src.SetPixel(1, 0, Color32(10, 20, 30, 0));  // colour with alpha 0
    src.SetPixel(2, 0, Color32(10, 20, 30, 99));
    src.SetPixel(3, 0, Color32(255, 255, 255, 255));
    TBitmap32 dst(6, 2);
    dst.Clear(Color32(1, 2, 3, 255));
    src.DrawTo(dst, 1, 1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.Pixel(x + 1, 1), src.Pixel(x, 0)) << "x " << x;
    // The pixels on both sides of the copy, and the row above it, must keep the background.
    EXPECT_EQ(dst.Pixel(0, 1), Color32(1, 2, 3, 255));
    EXPECT_EQ(dst.Pixel(5, 1), Color32(1, 2, 3, 255));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(dst.Pixel(x, 0), Color32(1, 2, 3, 255)) << "x " << x;
}

struct TClipCase {
    int X, Y;
    TDrawMode Mode;
};

void PrintTo(const TClipCase& c, std::ostream* os)
{
    *os << "at " << c.X << "," << c.Y << (c.Mode == TDrawMode::dmBlend ? " blend" : " opaque");
}

class DrawClipping : public ::testing::TestWithParam<TClipCase> {};

TEST_P(DrawClipping, WholeBitmapDrawIsClippedToDestination)
{
    const TClipCase& c = GetParam();
    TBitmap32 src = Pattern(10, 7, 9);
    src.DrawMode = c.Mode;
    const TBitmap32 before = Noise(20, 10, 2);
    TBitmap32 dst = before;
    src.DrawTo(dst, c.X, c.Y);
    int covered = 0;
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            // Maps the destination pixel back to the source; a result outside 10x7 means the pixel
            // must be unchanged.
            const int sx = x - c.X, sy = y - c.Y;
            TColor32 expected = before.Pixel(x, y);
            if (sx >= 0 && sx < 10 && sy >= 0 && sy < 7) {
                ++covered;
                expected = c.Mode == TDrawMode::dmOpaque ? src.Pixel(sx, sy) : BlendPixel(src.Pixel(sx, sy), expected);
            }
            ASSERT_EQ(dst.Pixel(x, y), expected) << "x " << x << " y " << y;
        }
    // Guards the table: a position with no overlap would otherwise pass without checking a single
    // drawn pixel.
    EXPECT_GT(covered, 0);
}

// No name generator is given, so the cases are numbered and the PrintTo text tells them apart. At
// (-9, 0) just one source column is visible, at (0, -6) just one row.
INSTANTIATE_TEST_SUITE_P(Bitmap32, DrawClipping,
                         ::testing::Values(TClipCase{-3, -2, TDrawMode::dmOpaque}, TClipCase{-9, 0, TDrawMode::dmOpaque},
                                           TClipCase{0, -6, TDrawMode::dmOpaque}, TClipCase{15, 6, TDrawMode::dmOpaque},
                                           TClipCase{-4, 8, TDrawMode::dmOpaque}, TClipCase{-3, -2, TDrawMode::dmBlend},
                                           TClipCase{14, -5, TDrawMode::dmBlend}));

TEST(Bitmap32Draw, FullyOutsideDrawsNothing)
{
    TBitmap32 src = Pattern(10, 7, 4);
    const TBitmap32 before = Noise(20, 10, 8);
    // Each position only touches an edge from outside: at x = -10 the bitmap ends at column -1,
    // and x = 20 is the first column past the target. One pixel closer would draw.
    for (const auto& [x, y] : {std::pair{-10, 0}, std::pair{0, -7}, std::pair{20, 0}, std::pair{0, 10}}) {
        TBitmap32 dst = before;
        src.DrawTo(dst, x, y);
        EXPECT_TRUE(SameBitmap(dst, before)) << "at " << x << ", " << y;
    }
}

TEST(Bitmap32, SetSizeResetsEveryPixel)
{
    TBitmap32 bmp(4, 3);
    bmp.Clear(Color32(9, 9, 9));
    // The new size needs 10 pixels where 12 were coloured, so storage that was merely reused would
    // still show the old colour.
    bmp.SetSize(5, 2);
    ASSERT_EQ(bmp.Width(), 5);
    ASSERT_EQ(bmp.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bmp.Pixel(x, y), 0u);
    // A negative width is taken as 0 and leaves the bitmap empty, even though the height is
    // positive.
    bmp.SetSize(-3, 4);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Width(), 0);
}

} // namespace
