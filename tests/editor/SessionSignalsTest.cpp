// What the session announces: for each operation, which change signals fire
// and with which values, and that an operation that changes nothing
// announces nothing. And the current-pixels reader, held against what an
// export writes.
#include "editor/EditSession.h"

#include "exchange/Exchange.h"
#include "support/PaletteChoice.h"
#include "support/RomFactory.h"
#include "support/SessionActions.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace {

// Counts of each signal an operation emitted.
struct TAnnounced {
    // The counters start at zero, so an expected value names just the signals it wants: {.Hover =
    // 1} asks for one hover signal and zero in the other counters, and {} asks for silence.
    int MainPixels = 0, YellowPixels = 0, View = 0, Position = 0, Hover = 0, Modified = 0;
    friend bool operator==(const TAnnounced&, const TAnnounced&) = default;
};

std::ostream& operator<<(std::ostream& os, const TAnnounced& a)
{
    return os << "{Main pixels " << a.MainPixels << ", Yellow pixels " << a.YellowPixels << ", view " << a.View
              << ", position " << a.Position << ", hover " << a.Hover << ", modified " << a.Modified << "}";
}

// Listens from its construction on, so what the session announced earlier is not in the counts.
class TSignalCounter {
public:
    explicit TSignalCounter(TEditSession& s)
        : pixels_(&s, &TEditSession::PixelsChanged), view_(&s, &TEditSession::ViewChanged),
          position_(&s, &TEditSession::PositionChanged), hover_(&s, &TEditSession::HoverChanged),
          modified_(&s, &TEditSession::ModifiedChanged)
    {
    }

    TAnnounced Counts() const
    {
        TAnnounced a;
        // PixelsChanged carries the set as its first argument, and the conditional picks the
        // counter to raise; a value other than Main counts as Yellow.
        for (const QList<QVariant>& args : pixels_)
            (args[0].value<FontSet>() == FontSet::Main ? a.MainPixels : a.YellowPixels)++;
        a.View = int(view_.count());
        a.Position = int(position_.count());
        a.Hover = int(hover_.count());
        a.Modified = int(modified_.count());
        return a;
    }

    const QSignalSpy& View() const { return view_; }
    const QSignalSpy& Position() const { return position_; }

private:
    QSignalSpy pixels_, view_, position_, hover_, modified_;
};

// The members are public because the lambdas in the case table work on the fixture from outside
// the class.
class SessionSignalsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        romPath = dir.filePath(QStringLiteral("game.rom"));
        WriteBytes(romPath.toStdString(), MakeRom(ReleaseMK(), DefaultRomSize, 5));
        // The session now shows Main in the italic view at column 0. The cases below count on that
        // start: it makes ScrollTo(0) silent and SetItalic(false) a change.
        ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    }

    // A panel whose colour differs from the strip pixel under edit cell
    // (column, row).
    int Changing(int column, int row) const
    {
        // Painting a cell in the colour it has announces no pixel change, so a test that wants one
        // needs another colour. Window column plus CurPos gives the strip column.
        return PanelNotIn({session.WorkStrip().Pixel(session.CurPos() + column, row)});
    }

    void Click(int column, int row, int panel) { ClickCell(session, column, row, panel); }

    // Declared before the session and so destroyed after it: the directory is still there while
    // the session shuts down.
    QTemporaryDir dir;
    QString romPath;
    TEditSession session;
};

struct TSignalCase {
    const char* Name;
    std::function<void(SessionSignalsTest&)> Before;  // not counted
    std::function<void(SessionSignalsTest&)> Action;  // counted
    TAnnounced Expected;
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.Name; }

class SignalTable : public SessionSignalsTest, public ::testing::WithParamInterface<TSignalCase> {};

TEST_P(SignalTable, EachOperationAnnouncesWhatItChangedAndNothingElse)
{
    const TSignalCase& c = GetParam();
    // An empty std::function throws when called, and rows that need no preparation pass nullptr.
    if (c.Before)
        c.Before(*this);
    // Created between the two calls. One step earlier, the signals of Before would count too, such
    // as the hover signal of moving onto the cell that is then painted.
    TSignalCounter counter(session);
    c.Action(*this);
    EXPECT_EQ(counter.Counts(), c.Expected);
}

using S = SessionSignalsTest;

// The counts also fix what stays silent. Scrolling to 10000 stops at column 373, the end of the
// italic Main strip, so five columns more announce nothing. An overview press scrolls, but a move
// without a press or a secondary press does not.
const TSignalCase kSignalCases[] = {
    {"scroll to where the window is", nullptr, [](S& t) { t.session.ScrollTo(0); }, {}},
    {"scroll", nullptr, [](S& t) { t.session.ScrollTo(40); }, {.Position = 1}},
    {"scroll past the end (clamped to where it is)", [](S& t) { t.session.ScrollTo(10000); },
     [](S& t) { t.session.ScrollBy(5); }, {}},
    {"pointer onto a cell", nullptr, [](S& t) { t.session.PointerMove(3, 5); }, {.Hover = 1}},
    {"pointer onto the cell it is over", [](S& t) { t.session.PointerMove(3, 5); },
     [](S& t) { t.session.PointerMove(3, 5); }, {}},
    {"pointer leaves", [](S& t) { t.session.PointerMove(3, 5); }, [](S& t) { t.session.PointerLeave(); },
     {.Hover = 1}},
    {"pointer leaves again", [](S& t) { t.session.PointerLeave(); }, [](S& t) { t.session.PointerLeave(); }, {}},
    {"choose a pen", nullptr, [](S& t) { t.session.PickPen(4); }, {}},
    {"paint a cell a new colour", [](S& t) { t.session.PointerMove(2, 4); },
     [](S& t) { t.Click(2, 4, t.Changing(2, 4)); }, {.MainPixels = 1, .Modified = 1}},
    {"paint a cell the colour it has", nullptr,
     [](S& t) {
         // The panel is looked up by colour and the search ends on a match alone, so the pixel has
         // to hold a palette colour. The pointer was not on this cell before, hence the one hover
         // signal.
         const TColor32 has = t.session.WorkStrip().Pixel(2, 4);
         int panel = 0;
         while (Palette[std::size_t(panel)].Color != has)
             ++panel;
         t.Click(2, 4, panel);
     },
     {.Hover = 1}},
    {"drag onto a cell it paints (pixels only: a view draws once)",
     [](S& t) {
         // The press comes before the new pen is picked, so the drag onto (3, 4) paints with a
         // colour that cell lacks.
         t.session.PointerMove(2, 4);
         t.session.PointerPress();
         t.session.PickPen(t.Changing(3, 4));
     },
     [](S& t) { t.session.PointerMove(3, 4); }, {.MainPixels = 1}},
    {"drag onto an italic margin cell", [](S& t) {
         // Cell (0, 0) at column 0 is strip pixel (0, 0), which holds no font pixel in the italic
         // view; dragging there moves the hover cell and announces no painting.
         t.session.PointerMove(2, 4);
         t.session.PointerPress();
     },
     [](S& t) { t.session.PointerMove(0, 0); }, {.Hover = 1}},
    {"switch the set", nullptr, [](S& t) { t.session.SelectFontSet(FontSet::Yellow); },
     {.View = 1, .Position = 1}},
    {"switch the set with painting held (applied, not dropped)", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); },
     [](S& t) { t.session.SelectFontSet(FontSet::Yellow); }, {.View = 1, .Position = 1}},
    {"switch the view at column 0", nullptr, [](S& t) { t.session.SetItalic(false); },
     {.View = 1, .Position = 1}},
    {"undo a painted cell", [](S& t) { t.Click(2, 4, t.Changing(2, 4)); }, [](S& t) { t.session.Undo(); },
     {.MainPixels = 1, .Modified = 1}},
    {"undo with nothing to undo", nullptr, [](S& t) { t.session.Undo(); }, {}},
    {"overview move without a press", nullptr, [](S& t) { t.session.OverviewMove(100); }, {}},
    {"overview press with the secondary button", nullptr, [](S& t) { t.session.OverviewPress(100, false); }, {}},
    {"overview press", nullptr, [](S& t) { t.session.OverviewPress(100); }, {.Position = 1}},
    {"close", nullptr, [](S& t) { t.session.CloseRom(); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Operations, SignalTable, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<TSignalCase>& info) {
                             std::string name;
                             // gtest takes letters, digits and underscores in a test name, so
                             // "overview press" becomes overview_press. Names must still differ
                             // after this, and the cast keeps isalnum defined for negative char
                             // values.
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(SessionSignalsTest, ViewAndPositionCarryTheNewValues)
{
    session.ScrollTo(30);
    TSignalCounter counter(session);
    session.SetItalic(false);
    ASSERT_EQ(counter.View().count(), 1);
    EXPECT_EQ(counter.View()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_FALSE(counter.View()[0][1].toBool());
    // The window keeps its column; only the range grew by the upright strip.
    ASSERT_EQ(counter.Position().count(), 1);
    EXPECT_EQ(counter.Position()[0][0].toInt(), 30);
    // 372 is the highest start column in the upright Main view: 382 strip columns less the ten
    // cells of the window.
    EXPECT_EQ(counter.Position()[0][1].toInt(), 372);
}

TEST_F(SessionSignalsTest, ImportAnnouncesOnlyTheSetsWhosePixelsChanged)
{
    // A picture equal to the document but for one Yellow pixel.
    TBitmap32 yellow = session.CurrentPixels(FontSet::Yellow);
    // Takes Palette[2] where the pixel has the colour of Palette[1], and Palette[1] otherwise, so
    // the new colour differs from the old and stays within the palette.
    yellow.SetPixel(100, 3, yellow.Pixel(100, 3) == Palette[1].Color ? Palette[2].Color : Palette[1].Color);
    const QString picture = dir.filePath(QStringLiteral("one.bmp"));
    ExportBMP(session.CurrentPixels(FontSet::Main), yellow, picture);
    session.SetItalic(false);

    TSignalCounter counter(session);
    session.ImportBmp(picture);
    // A copy of the counts at this point: the first counter is still connected during the second
    // import, but got no longer changes.
    const TAnnounced got = counter.Counts();
    EXPECT_EQ(got.YellowPixels, 1);
    EXPECT_EQ(got.MainPixels, 0);
    EXPECT_EQ(got.View, 1);

    // The same picture again changes no pixel: the editor only goes back
    // to Main at column 0, where it already is.
    TSignalCounter again(session);
    session.ImportBmp(picture);
    EXPECT_EQ(again.Counts().MainPixels + again.Counts().YellowPixels, 0);
    EXPECT_EQ(again.Counts().Modified, 0);
}

TEST_F(SessionSignalsTest, ReopenAnnouncesBothSetsAndTheView)
{
    // Yellow is chosen before closing, so Main in the view signal below shows that opening goes
    // back to Main and does not keep the last set.
    session.SelectFontSet(FontSet::Yellow);
    session.CloseRom();
    TSignalCounter counter(session);
    ASSERT_EQ(session.OpenRom(romPath), TLoadOutcome::Loaded);
    const TAnnounced got = counter.Counts();
    EXPECT_EQ(got.MainPixels, 1);
    EXPECT_EQ(got.YellowPixels, 1);
    ASSERT_EQ(got.View, 1);
    EXPECT_EQ(counter.View()[0][0].value<FontSet>(), FontSet::Main);
    EXPECT_EQ(session.RomPath(), romPath);
}

TEST_F(SessionSignalsTest, CurrentPixelsHoldUnappliedPaintingAsAnExportWritesIt)
{
    session.ScrollTo(50);
    Click(4, 1, Changing(4, 1));  // italic row 1: font column 50 + 4 + 7 - 2
    const TColor32 painted = session.PenColor();
    ASSERT_TRUE(session.FontModified());
    EXPECT_NE(session.Fonts().FontBitmap(FontSet::Main).Pixel(59, 1), painted) << "the set does not hold it yet";

    // Both sets are read before the export, while the painting is in the work strip alone. Read
    // afterwards, they could agree just because the export had applied it.
    const TBitmap32 main = session.CurrentPixels(FontSet::Main);
    const TBitmap32 yellow = session.CurrentPixels(FontSet::Yellow);
    EXPECT_EQ(main.Pixel(59, 1), painted);

    const QString file = dir.filePath(QStringLiteral("export.bmp"));
    session.ExportBmp(file);
    const TBitmap32 exported = LoadPictureFile(file);
    ASSERT_EQ(exported.Width(), 392);
    for (int y = 0; y < FontHeight; ++y) {
        for (int x = 0; x < main.Width(); ++x)
            ASSERT_EQ(exported.Pixel(x, y), main.Pixel(x, y)) << "Main " << x << "," << y;
        // The picture stacks the sets, Main from row 0 and Yellow from row FontHeight, so Yellow
        // row 2 is picture row 9.
        for (int x = 0; x < yellow.Width(); ++x)
            ASSERT_EQ(exported.Pixel(x, y + FontHeight), yellow.Pixel(x, y)) << "Yellow " << x << "," << y;
    }
}

} // namespace
