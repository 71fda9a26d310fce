// What the document and the edit-box tool announce: for each operation,
// which change signals fire and with which values, and that an operation
// that changes nothing announces nothing. And the pixels, held against what
// an export writes.
#include "editor/Document.h"
#include "editor/EditBoxTool.h"

#include "exchange/Exchange.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/SessionActions.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

namespace {

// Counts of each signal an operation emitted.
struct TAnnounced {
    // Each count starts at 0, so an expected value names only the signals that should fire, and an
    // empty {} stands for complete silence.
    int MainPixels = 0, YellowPixels = 0, View = 0, Position = 0, Hover = 0, Modified = 0, Map = 0;
    // Comparing all the fields makes an unexpected signal fail a case just as a missing one does.
    friend bool operator==(const TAnnounced&, const TAnnounced&) = default;
};

// GoogleTest prints both sides of a failed comparison through this operator, so a failure shows
// named counts instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TAnnounced& a)
{
    return os << "{Main pixels " << a.MainPixels << ", Yellow pixels " << a.YellowPixels << ", view " << a.View
              << ", position " << a.Position << ", hover " << a.Hover << ", modified " << a.Modified << ", map "
              << a.Map << "}";
}

// Records from its construction on and never resets, so a test makes it after its preparation and
// makes a new one for each operation it wants to count separately.
class TSignalCounter {
public:
    TSignalCounter(TDocument& d, TEditBoxTool& t)
        : pixels_(&d, &TDocument::PixelsChanged), view_(&d, &TDocument::ViewChanged),
          position_(&d, &TDocument::PositionChanged), hover_(&t, &TEditBoxTool::HoverChanged),
          modified_(&d, &TDocument::ModifiedChanged), map_(&d, &TDocument::MapChanged)
    {
    }

    TAnnounced Counts() const
    {
        TAnnounced a;
        // PixelsChanged carries the set as its first argument, so one spy serves two counts.
        // Whatever is not Main is counted as Yellow.
        for (const QList<QVariant>& args : pixels_)
            (args[0].value<FontSet>() == FontSet::Main ? a.MainPixels : a.YellowPixels)++;
        a.View = int(view_.count());
        a.Position = int(position_.count());
        a.Hover = int(hover_.count());
        a.Modified = int(modified_.count());
        a.Map = int(map_.count());
        return a;
    }

    // The spies themselves are handed out for tests that check values as well as counts: [0][1] is
    // the second argument of the first emission.
    const QSignalSpy& View() const { return view_; }
    const QSignalSpy& Position() const { return position_; }
    const QSignalSpy& Map() const { return map_; }

private:
    QSignalSpy pixels_, view_, position_, hover_, modified_, map_;
};

// The members are public because the lambdas of the case table are not members of the fixture and
// reach doc, tool and the helpers through a reference.
class DocumentSignalsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        romPath = dir.filePath(QStringLiteral("game.rom"));
        WriteBytes(romPath.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 5));
        // The open happens before any counter exists, so its own signals are in no count. A fatal
        // failure here keeps the test body from running on a document without a ROM.
        ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    }

    // A panel whose colour differs from the strip pixel under edit cell
    // (column, row).
    int Changing(int column, int row) const
    {
        // The strip is read at the current scroll position, so call this after scrolling and right
        // before the panel is used. With the window at column 50, cell (4, 1) is strip column 54.
        return PanelNotIn({doc.WorkStrip().Pixel(doc.CurPos() + column, row)});
    }

    // The panel of the colour the strip pixel under edit cell (column, row)
    // has.
    int Keeping(int column, int row) const
    {
        const int panel = PanelOf(doc.WorkStrip().Pixel(doc.CurPos() + column, row));
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the failure and the panel is still returned.
        EXPECT_GE(panel, 0) << "a generated ROM holds palette colours only";
        return panel;
    }

    void Click(int column, int row, int panel) { ClickCell(tool, column, row, panel); }

    // Declared first and so destroyed last: the folder with the ROM is removed only after the tool
    // and the document are gone.
    QTemporaryDir dir;
    QString romPath;
    TDocument doc;
    // The tool is built over doc, so it has to stay declared after it.
    TEditBoxTool tool{doc};
};

struct TSignalCase {
    const char* Name;
    // Null where the freshly opened ROM is already the state the case needs.
    std::function<void(DocumentSignalsTest&)> Before;  // not counted
    std::function<void(DocumentSignalsTest&)> Action;  // counted
    TAnnounced Expected;
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.Name; }

// Joins the fixture with the table row, so each case runs on its own newly opened document and
// none depends on the order of the rows.
class SignalTable : public DocumentSignalsTest, public ::testing::WithParamInterface<TSignalCase> {};

TEST_P(SignalTable, EachOperationAnnouncesWhatItChangedAndNothingElse)
{
    const TSignalCase& c = GetParam();
    // Calling an empty std::function throws, hence the check.
    if (c.Before)
        c.Before(*this);
    // Made between the two steps: what Before announced is not seen, and what Action announces is.
    TSignalCounter counter(doc, tool);
    c.Action(*this);
    EXPECT_EQ(counter.Counts(), c.Expected);
}

using S = DocumentSignalsTest;

// The preparation often decides the result. Scrolling to 10000 stops at the last position, 373 in
// the italic view, so a further ScrollBy(5) is cut back to 373 and announces nothing.
const TSignalCase kSignalCases[] = {
    {"scroll to where the window is", nullptr, [](S& t) { t.doc.ScrollTo(0); }, {}},
    {"scroll", nullptr, [](S& t) { t.doc.ScrollTo(40); }, {.Position = 1}},
    {"scroll past the end (clamped to where it is)", [](S& t) { t.doc.ScrollTo(10000); },
     [](S& t) { t.doc.ScrollBy(5); }, {}},
    {"pointer onto a cell", nullptr, [](S& t) { t.tool.PointerMove(3, 5); }, {.Hover = 1}},
    {"pointer onto the cell it is over", [](S& t) { t.tool.PointerMove(3, 5); },
     [](S& t) { t.tool.PointerMove(3, 5); }, {}},
    {"pointer leaves", [](S& t) { t.tool.PointerMove(3, 5); }, [](S& t) { t.tool.PointerLeave(); },
     {.Hover = 1}},
    {"pointer leaves again", [](S& t) { t.tool.PointerLeave(); }, [](S& t) { t.tool.PointerLeave(); }, {}},
    {"choose a pen without a hover cell", nullptr, [](S& t) { t.tool.PickPen(4); }, {}},
    {"choose a pen with a hover cell (its preview)", [](S& t) { t.tool.PointerMove(3, 5); },
     [](S& t) { t.tool.PickPen(4); }, {.Hover = 1}},
    {"choose the pen it has", [](S& t) {
         t.tool.PointerMove(3, 5);
         // The pen is chosen with a hover cell in place, where a new pen would redraw the preview.
         // The counted choice is therefore silent because the pen is the same, not because there
         // is no preview.
         t.tool.PickPen(4);
     },
     [](S& t) { t.tool.PickPen(4); }, {}},
    {"click a cell a new colour", [](S& t) { t.tool.PointerMove(2, 4); },
     [](S& t) { t.Click(2, 4, t.Changing(2, 4)); }, {.MainPixels = 1, .Hover = 1, .Modified = 1}},
    {"click a cell the colour it has", nullptr, [](S& t) { t.Click(2, 4, t.Keeping(2, 4)); }, {.Hover = 1}},
    {"press on a cell it paints (pixels only: a view draws once)", [](S& t) { t.tool.PickPen(t.Changing(2, 4)); },
     [](S& t) { t.tool.PointerPress(2, 4); }, {.MainPixels = 1, .Modified = 1}},
    {"press on a cell of its colour", [](S& t) { t.tool.PickPen(t.Keeping(2, 4)); },
     [](S& t) { t.tool.PointerPress(2, 4); }, {.Hover = 1}},
    {"press on the hover cell, of its colour",
     [](S& t) {
         t.tool.PickPen(t.Keeping(2, 4));
         // With the pointer already on the cell, the press moves no hover and changes no pixel.
         // Without this move it would announce the hover, as in the case before.
         t.tool.PointerMove(2, 4);
     },
     [](S& t) { t.tool.PointerPress(2, 4); }, {}},
    {"press on an italic margin cell", nullptr, [](S& t) { t.tool.PointerPress(0, 0); }, {.Hover = 1}},
    {"drag onto a cell it paints (pixels only: a view draws once)",
     [](S& t) {
         t.tool.PointerMove(2, 4);
         // This press paints with the pen the tool starts with and has to change its pixel. The
         // document is then modified before counting begins, which is why the drag expects pixels
         // but no modified signal.
         t.tool.PointerPress(2, 4);
         // The pen changes while the button is held, so that the next cell is sure to get a new
         // colour. The preview signal this causes falls outside the count.
         t.tool.PickPen(t.Changing(3, 4));
     },
     [](S& t) { t.tool.PointerMove(3, 4); }, {.MainPixels = 1}},
    {"drag onto an italic margin cell",
     [](S& t) {
         t.tool.PointerMove(2, 4);
         t.tool.PointerPress(2, 4);
     },
     [](S& t) { t.tool.PointerMove(0, 0); }, {.Hover = 1}},
    {"drag back over its cell with the colour it had (the step goes)",
     [](S& t) {
         // Read before the press, because afterwards the strip holds the painted colour and the
         // original one could no longer be looked up.
         const int keep = t.Keeping(2, 4);
         t.tool.PickPen(t.Changing(2, 4));
         t.tool.PointerPress(2, 4);
         // Moving over the same cell now restores its pixel. The stroke is left with no change,
         // its step goes, and the modified mark falls back, which is the one modified signal
         // expected.
         t.tool.PickPen(keep);
     },
     [](S& t) { t.tool.PointerMove(2, 4); }, {.MainPixels = 1, .Modified = 1}},
    {"release", [](S& t) { t.tool.PointerPress(2, 4); }, [](S& t) { t.tool.PointerRelease(); }, {}},
    {"switch the set", nullptr, [](S& t) { t.doc.SelectFontSet(FontSet::Yellow); }, {.View = 1, .Position = 1}},
    {"switch the set after painting", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); },
     [](S& t) { t.doc.SelectFontSet(FontSet::Yellow); }, {.View = 1, .Position = 1}},
    {"switch the view at column 0", nullptr, [](S& t) { t.doc.SetItalic(false); }, {.View = 1, .Position = 1}},
    {"undo a painted cell", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); }, [](S& t) { t.doc.Undo(); },
     {.MainPixels = 1, .Modified = 1}},
    {"undo with nothing to undo", nullptr, [](S& t) { t.doc.Undo(); }, {}},
    {"undo while a button is held", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); t.tool.PointerPress(5, 5); },
     [](S& t) { t.doc.Undo(); }, {}},
    {"add a glyph", nullptr, [](S& t) { t.doc.SetGlyph(FontSet::Yellow, TGlyph{U'a', 7, 2, 3, 0}); },
     {.Modified = 1, .Map = 1}},
    {"edit a glyph to what it is", [](S& t) { t.doc.SetGlyph(FontSet::Yellow, TGlyph{U'a', 7, 2, 3, 0}); },
     [](S& t) { t.doc.SetGlyph(FontSet::Yellow, TGlyph{U'a', 7, 2, 3, 0}); }, {}},
    {"undo a glyph (the scene stays)",
     [](S& t) {
         t.doc.SetGlyph(FontSet::Yellow, TGlyph{U'a', 7, 2, 3, 0});
         // Moves the window after the glyph step. If undoing a glyph brought back the position,
         // going from 30 to 0 would add a position signal and fail the case.
         t.doc.ScrollTo(30);
     },
     [](S& t) { t.doc.Undo(); }, {.Modified = 1, .Map = 1}},
    {"overview move without a press", nullptr, [](S& t) { t.tool.OverviewMove(100); }, {}},
    {"overview press with the secondary button", nullptr, [](S& t) { t.tool.OverviewPress(100, false); }, {}},
    {"overview press", nullptr, [](S& t) { t.tool.OverviewPress(100); }, {.Position = 1}},
    {"close", nullptr, [](S& t) { t.doc.CloseRom(); }, {}},
    {"close with a hover cell (the pointer is let go)", [](S& t) { t.tool.PointerMove(1, 1); },
     [](S& t) { t.doc.CloseRom(); }, {.Hover = 1}},
    {"close with changes (no longer modified)", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); t.tool.PointerLeave(); },
     [](S& t) { t.doc.CloseRom(); }, {.Modified = 1}},
};

// The table has to stay above this line, since both are set up in the order they stand in the
// file.
INSTANTIATE_TEST_SUITE_P(Operations, SignalTable, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<TSignalCase>& info) {
                             std::string name;
                             // Test names take no spaces or punctuation, so "switch the set"
                             // becomes "switch_the_set". Two case names must not differ in such
                             // characters alone, or the results collide. The cast is needed
                             // because isalnum is undefined for negative values.
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DocumentSignalsTest, ViewAndPositionCarryTheNewValues)
{
    doc.ScrollTo(30);
    TSignalCounter counter(doc, tool);
    doc.SetItalic(false);
    ASSERT_EQ(counter.View().count(), 1);
    EXPECT_EQ(counter.View()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_FALSE(counter.View()[0][1].toBool());
    // The window keeps its column; only the range grew by the upright strip.
    ASSERT_EQ(counter.Position().count(), 1);
    EXPECT_EQ(counter.Position()[0][0].toInt(), 30);
    // The second argument is the largest position: 382 upright strip columns less the 10 of the
    // edit window.
    EXPECT_EQ(counter.Position()[0][1].toInt(), 372);
}

TEST_F(DocumentSignalsTest, ImportAnnouncesOnlyTheSetsWhosePixelsChanged)
{
    // A picture equal to the document but for one Yellow pixel.
    TBitmap32 yellow = doc.Pixels(FontSet::Yellow);
    // Picks whichever of two palette colours the pixel does not have, so the picture differs from
    // the document whatever the ROM holds there.
    yellow.SetPixel(100, 3, yellow.Pixel(100, 3) == Palette[1].Color ? Palette[2].Color : Palette[1].Color);
    const QString picture = dir.filePath(QStringLiteral("one.bmp"));
    ExportBMP(doc.Pixels(FontSet::Main), yellow, picture);
    // Leaves the italic view the ROM opened in, so the false checked below shows that an import
    // changes the set but keeps the view.
    doc.SetItalic(false);
    doc.SelectFontSet(FontSet::Yellow);

    // From Yellow: the editor goes to Main at column 0.
    TSignalCounter counter(doc, tool);
    doc.ImportBmp(picture);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(counter.Counts(), (TAnnounced{.YellowPixels = 1, .View = 1, .Position = 1, .Modified = 1}));
    EXPECT_EQ(counter.View()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_FALSE(counter.View()[0][1].toBool());

    // The same picture again changes no pixel, and the editor is at Main's
    // column 0 already: nothing to announce.
    TSignalCounter again(doc, tool);
    doc.ImportBmp(picture);
    EXPECT_EQ(again.Counts(), TAnnounced{});
}

TEST_F(DocumentSignalsTest, ReopenAnnouncesBothSetsTheirMapsAndTheView)
{
    // Closing keeps the set shown, so the reopen really has to go from Yellow back to Main.
    doc.SelectFontSet(FontSet::Yellow);
    doc.CloseRom();
    TSignalCounter counter(doc, tool);
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    const TAnnounced got = counter.Counts();
    EXPECT_EQ(got.MainPixels, 1);
    EXPECT_EQ(got.YellowPixels, 1);
    // Fatal, because the lines below index both emissions.
    ASSERT_EQ(got.Map, 2);
    EXPECT_EQ(counter.Map()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_EQ(counter.Map()[1][0].value<FontSet>(), FontSet::Yellow);
    ASSERT_EQ(got.View, 1);
    EXPECT_EQ(counter.View()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_EQ(doc.RomPath(), romPath);
}

TEST_F(DocumentSignalsTest, PixelsHoldThePaintingAsAnExportWritesIt)
{
    doc.ScrollTo(50);
    Click(4, 1, Changing(4, 1));  // italic row 1: font column 50 + 4 + 7 - 2
    // The click leaves its pen chosen, so the pen's colour is the colour just painted.
    const TColor32 painted = tool.PenColor();

    const TBitmap32 main = doc.Pixels(FontSet::Main);
    const TBitmap32 yellow = doc.Pixels(FontSet::Yellow);
    EXPECT_EQ(main.Pixel(59, 1), painted);

    const QString file = dir.filePath(QStringLiteral("export.bmp"));
    doc.ExportBmp(file);
    const TBitmap32 exported = LoadPictureFile(file);
    ASSERT_EQ(exported.Width(), 392);
    // The exported picture stacks the sets: Main in the top FontHeight rows, Yellow right below.
    // Each is compared over its own width.
    for (int y = 0; y < FontHeight; ++y) {
        for (int x = 0; x < main.Width(); ++x)
            ASSERT_EQ(exported.Pixel(x, y), main.Pixel(x, y)) << "Main " << x << "," << y;
        for (int x = 0; x < yellow.Width(); ++x)
            ASSERT_EQ(exported.Pixel(x, y + FontHeight), yellow.Pixel(x, y)) << "Yellow " << x << "," << y;
    }
}

// A paint step names the font columns it changed, a stroke's undo all of the
// stroke's; a step that replaces whole sets names every column.
TEST_F(DocumentSignalsTest, PixelsChangedNamesTheFontColumnsAPaintStepChanged)
{
    doc.ScrollTo(50);
    QSignalSpy pixels(&doc, &TDocument::PixelsChanged);
    // Takes the newest emission out of the spy and returns its set, first column and last column.
    // The spy must not be empty, and a count has to be checked before this is called.
    const auto last = [&pixels] {
        const QList<QVariant> args = pixels.takeLast();
        return std::tuple(args[0].value<FontSet>(), args[1].toInt(), args[2].toInt());
    };
    Click(4, 1, Changing(4, 1));  // italic row 1: font column 50 + 4 + 7 - 2
    ASSERT_FALSE(pixels.isEmpty());
    EXPECT_EQ(last(), std::tuple(FontSet::Main, 59, 59));

    // A stroke over two cells of rows 4..6 (no shift): font columns 59 and 62.
    tool.PickPen(Changing(2, 5));
    tool.PointerPress(2, 5);
    tool.PickPen(Changing(5, 5));
    tool.PointerMove(5, 5);
    tool.PointerRelease();
    // Drops what the painting announced, so that the check below can only see the undo.
    pixels.clear();
    doc.Undo();
    ASSERT_FALSE(pixels.isEmpty());
    // Both ends are included. Cell 2 gives 50 + 2 + 7 = 59 and cell 5 gives 62, and a single range
    // spans them.
    EXPECT_EQ(last(), std::tuple(FontSet::Main, 59, 62));
    doc.Undo();  // the click at column 59
    EXPECT_EQ(last(), std::tuple(FontSet::Main, 59, 59));

    pixels.clear();
    ASSERT_EQ(doc.ReplaceUncodedColors(), 0);  // a generated ROM has none
    doc.CloseRom();
    ASSERT_EQ(doc.OpenRom(romPath), TLoadOutcome::Loaded);
    // Also shows that replacing no colours and closing announced no pixels: the two emissions are
    // the reopen's, Main first and Yellow last.
    ASSERT_EQ(pixels.count(), 2);
    // The largest int as last column means "to the end" without giving the set's width, so it is
    // no column to index with.
    EXPECT_EQ(last(), std::tuple(FontSet::Yellow, 0, std::numeric_limits<int>::max()));
}

} // namespace
