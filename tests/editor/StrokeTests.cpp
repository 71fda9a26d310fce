// TStroke: the pixels one step changed, in font coordinates.
#include "editor/Stroke.h"

#include <gtest/gtest.h>

namespace {

TBitmap32 Pixels()
{
    TBitmap32 pixels(12, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x)
            pixels.SetPixel(x, y, Color32(std::uint8_t(x * 10), std::uint8_t(y * 20), 7));
    return pixels;
}

// Paints (x, y) with `pen` the way the editor does: note the change, then write.
void Paint(TBitmap32& pixels, TStroke& stroke, int x, int y, TColor32 pen)
{
    stroke.Record(x, y, pixels.Pixel(x, y), pen);
    pixels.SetPixel(x, y, pen);
}

} // namespace

TEST(Stroke, UndoRestoresEveryPixelAndRedoRepaintsIt)
{
    const TBitmap32 original = Pixels();
    TBitmap32 pixels = original;
    TStroke stroke;
    const TColor32 pen = Color32(0, 0, 255);
    // A drag that crosses one pixel twice and paints a second colour over it.
    Paint(pixels, stroke, 3, 2, pen);
    Paint(pixels, stroke, 4, 2, pen);
    Paint(pixels, stroke, 3, 2, Color32(1, 2, 3));
    const TBitmap32 painted = pixels;

    ASSERT_FALSE(stroke.Empty());
    EXPECT_EQ(stroke.Changes().size(), 2u);  // (3,2) is recorded once
    stroke.Undo(pixels);
    EXPECT_EQ(pixels, original);
    stroke.Redo(pixels);
    EXPECT_EQ(pixels, painted);
}

TEST(Stroke, PaintingAPixelWithItsOwnColorIsNoStep)
{
    TBitmap32 pixels = Pixels();
    TStroke stroke;
    Paint(pixels, stroke, 5, 5, pixels.Pixel(5, 5));
    EXPECT_TRUE(stroke.Empty());
    EXPECT_TRUE(stroke.Changes().empty());
}

TEST(Stroke, PaintingAPixelBackToItsStartIsNoStep)
{
    TBitmap32 pixels = Pixels();
    const TColor32 start = pixels.Pixel(1, 1);
    TStroke stroke;
    Paint(pixels, stroke, 1, 1, Color32(9, 9, 9));
    Paint(pixels, stroke, 1, 1, start);
    EXPECT_TRUE(stroke.Empty());
}

TEST(Stroke, UndoAndRedoLeavePixelsPastTheBitmapAlone)
{
    // A stroke recorded on a wider set put onto a narrower bitmap: the
    // pixels inside change, none is written past the edge.
    TStroke stroke;
    stroke.Record(2, 1, Color32(1, 1, 1), Color32(2, 2, 2));
    stroke.Record(20, 1, Color32(1, 1, 1), Color32(2, 2, 2));
    stroke.Record(3, 9, Color32(1, 1, 1), Color32(2, 2, 2));
    TBitmap32 narrow(12, 7);
    narrow.Clear(Color32(1, 1, 1));
    stroke.Redo(narrow);
    TBitmap32 expected(12, 7);
    expected.Clear(Color32(1, 1, 1));
    expected.SetPixel(2, 1, Color32(2, 2, 2));
    EXPECT_EQ(narrow, expected);
    stroke.Undo(narrow);
    expected.SetPixel(2, 1, Color32(1, 1, 1));
    EXPECT_EQ(narrow, expected);
}
