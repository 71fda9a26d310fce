/*
 * Checks that a stroke keeps enough of its pixel changes to take them back and repeat them, and
 * that it ends up empty when the pixels are as they were. Paint hands the stroke the old colour
 * before writing the new one, since afterwards the old one is gone. Undo and Redo then work on the
 * same bitmap, which is compared whole with copies taken before and after painting. The last test
 * uses PaintHoverCell, which records and writes by itself from the editor state.
 */
#include "editor/Editing.h"
#include "editor/Stroke.h"

#include <gtest/gtest.h>

namespace {

TBitmap32 Strip()
{
    TBitmap32 strip(12, 7);
    // Gives each pixel its own colour, such as (30, 40, 7) at (3, 2), so a value put back in the
    // wrong place shows.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x)
            strip.SetPixel(x, y, Color32(std::uint8_t(x * 10), std::uint8_t(y * 20), 7));
    return strip;
}

// Paints (x, y) with `pen` the way the editor does: note the change, then write.
void Paint(TBitmap32& strip, TStroke& stroke, int x, int y, TColor32 pen)
{
    stroke.Record(x, y, strip.Pixel(x, y), pen);
    strip.SetPixel(x, y, pen);
}

} // namespace

TEST(Stroke, UndoRestoresEveryPixelAndRedoRepaintsIt)
{
    const TBitmap32 original = Strip();
    TBitmap32 strip = original;
    TStroke stroke;
    const TColor32 pen = Color32(0, 0, 255);
    // A drag that crosses one pixel twice and paints a second colour over it.
    Paint(strip, stroke, 3, 2, pen);
    Paint(strip, stroke, 4, 2, pen);
    Paint(strip, stroke, 3, 2, Color32(1, 2, 3));
    const TBitmap32 painted = strip;

    ASSERT_FALSE(stroke.Empty());
    EXPECT_EQ(stroke.Changes().size(), 2u);  // (3,2) is recorded once
    // At (3, 2) the undo has to reach back past the first pen to (30, 40, 7), and the redo has to
    // end on (1, 2, 3).
    stroke.Undo(strip);
    EXPECT_EQ(strip, original);
    stroke.Redo(strip);
    EXPECT_EQ(strip, painted);
}

TEST(Stroke, PaintingAPixelWithItsOwnColorIsNoStep)
{
    TBitmap32 strip = Strip();
    TStroke stroke;
    Paint(strip, stroke, 5, 5, strip.Pixel(5, 5));
    EXPECT_TRUE(stroke.Empty());
    EXPECT_TRUE(stroke.Changes().empty());
}

TEST(Stroke, PaintingAPixelBackToItsStartIsNoStep)
{
    TBitmap32 strip = Strip();
    const TColor32 start = strip.Pixel(1, 1);
    TStroke stroke;
    Paint(strip, stroke, 1, 1, Color32(9, 9, 9));
    Paint(strip, stroke, 1, 1, start);
    EXPECT_TRUE(stroke.Empty());
}

TEST(Stroke, PaintingTheHoverCellRecordsItAtTheEditWindowsColumn)
{
    TEditorState ed;
    ed.WorkStrip = Strip();
    const TBitmap32 original = ed.WorkStrip;
    ed.CurPos = 2;
    ed.HoverX = 3;
    ed.HoverY = 4;
    ed.PenColor = Color32(0, 0, 255);
    TStroke stroke;
    ASSERT_TRUE(PaintHoverCell(ed, &stroke));
    ASSERT_EQ(stroke.Changes().size(), 1u);
    // Window column 3 at position 2 is strip column 5; the stroke keeps strip coordinates, so it
    // can be undone after scrolling.
    EXPECT_EQ(stroke.Changes()[0].X, 5);
    EXPECT_EQ(stroke.Changes()[0].Y, 4);
    EXPECT_EQ(ed.WorkStrip.Pixel(5, 4), ed.PenColor);
    stroke.Undo(ed.WorkStrip);
    EXPECT_EQ(ed.WorkStrip, original);

    // No hover cell: nothing written, nothing recorded.
    ed.HoverX = ed.HoverY = -1;
    TStroke none;
    EXPECT_FALSE(PaintHoverCell(ed, &none));
    EXPECT_TRUE(none.Changes().empty());
}
