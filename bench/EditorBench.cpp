// In-process benchmarks of the editor, each beside the plain Qt program its
// target is a ratio of, so that both are measured in the same run:
//
//   PaintEvent_MouseEvent   one move with a button held over the edit box,
//                  as a real mouse event: the strip pixel, both views
//                  rebuilt, both boxes repainted through the real widgets
//                  (offscreen platform), then the event loop's pass
//   Scribble_MouseEvent     the same moves sent to a bare pair of widgets of
//                  the boxes' sizes (500 x 21 and 500 x 300) that each keep
//                  a QImage: a line drawn into each image with QPainter,
//                  both widgets update()d and repainted from their images
//                  in the event loop's pass (the idiom of Qt's scribble
//                  example), and a QLabel where the editor has its cursor
//                  label, given the same "Cursor Position: %1x%2" text at
//                  every move, as the editor gives its label
//   RenderViewsOnly, RepaintBoxesOnly   the two halves of a paint event, for
//                  diagnosis
//   PaintWithPreview/preview:1   the move inside a cell, with the Text
//                  Preview open on a 500-line text whose every line uses
//                  the painted font column (and a glyph map for the set)
//   PaintWithPreview/preview:0   the same moves, same map and text, with
//                  the preview closed: its floor
//
//   OpenRomSession a 4 MiB generated ROM opened by a document as the
//                  window's open runs it once its dialog named the file
//                  (read, recognised, decoded, the maps beside it looked
//                  for, both views rendered into buffers of the boxes'
//                  sizes): the open's figure
//   OpenRom        the same open through the window, with Qt's switch to
//                  the editing state and, with painted:1, the event-loop
//                  pass that shows the editing area (the ROM is closed
//                  before each open, outside the timing): for information
//   ReadRomFile    reading the same file into a QByteArray, nothing else
//
// bench/run.py runs this binary with interleaved repetitions and reports the
// medians and ratios.
#include "AppSetup.h"
#include "MainUnit.h"
#include "PaintBox32.h"
#include "TextPreviewWindow.h"
#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "editor/Views.h"
#include "support/RomFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QAction>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::size_t kRomSize = 4u << 20;
constexpr int kBoxWidth = 500, kOverviewHeight = 21, kEditHeight = 300;

// Any dialog or message during a benchmark is a broken set-up: say so and stop.
class TFailingDialogs : public TDialogSeam {
public:
    std::optional<QString> RunOpenDialog(QWidget*, const TFileDialogSettings& s) override { Fail("open dialog " + s.Name); }
    std::optional<QString> RunSaveDialog(QWidget*, const TFileDialogSettings& s) override { Fail("save dialog " + s.Name); }
    void ShowMessage(QWidget*, const QString& text) override { Fail("message: " + text); }
    void ShowError(QWidget*, const QString& text) override { Fail("error: " + text); }
    void ShowModal(QDialog*) override { Fail(QStringLiteral("modal dialog")); }

private:
    [[noreturn]] static void Fail(const QString& what)
    {
        std::fprintf(stderr, "qfe_bench: unexpected %s\n", qPrintable(what));
        std::exit(2);
    }
};

// Counts the paint events a widget receives, to check that a benchmark
// really repaints what it claims to.
class TPaintCounter : public QObject {
public:
    long Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// ---- The baseline of the paint event: Qt's scribble idiom ------------------

// A widget that keeps a QImage of its own size and shows it: drawing goes
// into the image with QPainter, then update(); paintEvent draws the exposed
// part of the image.
class TScribbleArea : public QWidget {
public:
    TScribbleArea(QSize size, QWidget* parent) : QWidget(parent), image_(size, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_StaticContents);
        image_.fill(Qt::white);
        resize(size);
    }

    void DrawLine(QPoint from, QPoint to)
    {
        QPainter painter(&image_);
        painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
        update();  // the whole widget, as the editor repaints each box whole
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect r = event->rect();
        painter.drawImage(r, image_, r);
    }

private:
    QImage image_;
};

// The pair, placed in a window of the editor's client size where the editor
// places its boxes, and a label where the editor places its cursor label, of
// the same size. A move with the primary button held over the large one
// draws a line from the last point into it, and the same stretch of x into
// the small one, and both are repainted; the label is given the text of the
// cell under the pointer (10 x 7 cells over the box, counted from 1), as the
// editor's label is at every move, so that its text changes when the pointer
// enters another cell.
class TScribblePair : public QWidget {
public:
    TScribblePair()
    {
        setFixedSize(517, 473);
        Overview = new TScribbleArea(QSize(kBoxWidth, kOverviewHeight), this);
        Overview->move(8, 39);
        Edit = new TEditArea(QSize(kBoxWidth, kEditHeight), this, *this);
        Edit->move(8, 89);
        Label = new QLabel(QStringLiteral("Cursor Position:"), this);
        Label->move(8, 39 + 412);
        Label->resize(Label->fontMetrics().horizontalAdvance(QStringLiteral("Cursor Position: 10x7")) + 4,
                      std::max(13, Label->sizeHint().height()));
    }

    TScribbleArea* Overview = nullptr;
    TScribbleArea* Edit = nullptr;
    QLabel* Label = nullptr;

private:
    class TEditArea : public TScribbleArea {
    public:
        TEditArea(QSize size, QWidget* parent, TScribblePair& pair) : TScribbleArea(size, parent), pair_(pair) {}

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            if (event->button() == Qt::LeftButton)
                last_ = event->position().toPoint();
        }
        void mouseMoveEvent(QMouseEvent* event) override
        {
            if (!(event->buttons() & Qt::LeftButton))
                return;
            const QPoint p = event->position().toPoint();
            const int column = std::clamp(p.x() * 10 / kBoxWidth, 0, 9);
            const int row = std::clamp(p.y() * 7 / kEditHeight, 0, 6);
            pair_.Label->setText(QStringLiteral("Cursor Position: %1x%2").arg(column + 1).arg(row + 1));
            DrawLine(last_, p);
            pair_.Overview->DrawLine(QPoint(last_.x(), kOverviewHeight / 2), QPoint(p.x(), kOverviewHeight / 2));
            last_ = p;
        }

    private:
        TScribblePair& pair_;
        QPoint last_;
    };
};

// ---- The shared set-up ----------------------------------------------------

// The window with a generated ROM open, and the scribble pair, shared by the
// benchmarks.
struct TBenchWorld {
    QTemporaryDir Dir;
    QString RomPath;
    TMainForm* Form = nullptr;
    TPaintBox32* OverviewBox = nullptr;
    TPaintBox32* EditBox = nullptr;
    TPaintCounter OverviewPaints, EditPaints;
    TScribblePair* Scribble = nullptr;
    TPaintCounter ScribbleOverviewPaints, ScribbleEditPaints;

    bool Open()
    {
        if (!Dir.isValid())
            return Report("no temporary folder");
        RomPath = Dir.filePath(QStringLiteral("bench-4mib.rom"));
        WriteBytes(RomPath.toStdString(), MakeRom(ReleaseMK(), kRomSize, 20240611));

        Form = new TMainForm(std::make_unique<TFailingDialogs>());
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form))
            return Report("the window was not exposed");
        Form->OpenRomFile(RomPath);
        QCoreApplication::processEvents();
        OverviewBox = Form->findChild<TPaintBox32*>(QStringLiteral("FontPaintBox"));
        EditBox = Form->findChild<TPaintBox32*>(QStringLiteral("EditPaintBox"));
        if (!Form->Document().Editing() || !OverviewBox || !EditBox)
            return Report("the ROM did not open");
        if (!EditBox->isVisible() || EditBox->size() != QSize(kBoxWidth, kEditHeight)
            || OverviewBox->size() != QSize(kBoxWidth, kOverviewHeight))
            return Report("the boxes are not shown at 500 x 21 and 500 x 300");
        OverviewBox->installEventFilter(&OverviewPaints);
        EditBox->installEventFilter(&EditPaints);

        Scribble = new TScribblePair;
        Scribble->show();
        if (!QTest::qWaitForWindowExposed(Scribble))
            return Report("the scribble window was not exposed");
        Scribble->Overview->installEventFilter(&ScribbleOverviewPaints);
        Scribble->Edit->installEventFilter(&ScribbleEditPaints);
        QCoreApplication::processEvents();
        return true;
    }

    static bool Report(const char* what)
    {
        std::fprintf(stderr, "qfe_bench: %s\n", what);
        return false;
    }
};

TBenchWorld* g_world = nullptr;

// The pointer position of move i over the edit box. With `newCell` every
// move lands on another cell than the move before (the centres of the 70
// cells, row by row), so the cursor label changes at every move: the worst
// case. Without, the pointer moves to and fro inside one cell, as most moves
// of a drag do (a cell is 50 x 42 pixels): the label keeps its text. No
// move lands on an italic margin cell, which takes no paint.
QPoint MovePosition(std::int64_t i, bool newCell)
{
    if (!newCell)  // cell (3, 1), which holds a font pixel in both views
        return {160 + int(i % 2) * 20, 63 + int(i % 3) * 10};
    const int cell = int(i % 70);
    return {(cell % 10) * 50 + 25, (cell / 10) * 42 + 21};
}

void SetPaintCounters(benchmark::State& state, const TPaintCounter& overview, long overviewBefore,
                      const TPaintCounter& edit, long editBefore)
{
    const double n = double(state.iterations());
    state.counters["overview_paints"] = double(overview.Count - overviewBefore) / n;
    state.counters["edit_paints"] = double(edit.Count - editBefore) / n;
}

// A press, `state`'s moves and a release with the primary button, as real
// mouse events sent to `target`, each move followed by the event loop's
// pass that repaints.
// `beforeMove(i)` runs before move i, outside the timing (the editor's
// bench alternates the pen there, so that every move paints a pixel a new
// colour: a move that changes no pixel repaints nothing and would measure
// nothing). A pen change redraws the pen's preview at once, which a
// stroke's moves do not do, so it is set-up, not part of the paint event.
// The floor's moves pause the timing the same way, so that both figures
// carry the pause's own cost.
void DragOver(benchmark::State& state, QWidget* target, bool newCell,
              const std::function<void(std::int64_t)>& beforeMove = {})
{
    const auto send = [target](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, MovePosition(0, newCell), Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    std::int64_t i = 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (beforeMove)
            beforeMove(i);
        state.ResumeTiming();
        send(QEvent::MouseMove, MovePosition(i++, newCell), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, MovePosition(i, newCell), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

// ---- Target 1: one paint event --------------------------------------------

void BM_PaintEvent_MouseEvent(benchmark::State& state)
{
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    TEditBoxTool& tool = g_world->Form->Tool();
    DragOver(state, g_world->EditBox, state.range(0) != 0,
             // Every move a new colour for its cell: consecutive moves
             // alternate, and each lap of the 70 cells starts with the other.
             [&tool](std::int64_t i) { tool.PickPen(int((i + i / 70) % 2)); });
    SetPaintCounters(state, g_world->OverviewPaints, overviewBefore, g_world->EditPaints, editBefore);
    if (tool.Drawing())
        state.SkipWithError("the release did not end painting");
}
BENCHMARK(BM_PaintEvent_MouseEvent)->ArgName("new_cell")->Arg(0)->Arg(1);

void BM_Scribble_MouseEvent(benchmark::State& state)
{
    const long overviewBefore = g_world->ScribbleOverviewPaints.Count;
    const long editBefore = g_world->ScribbleEditPaints.Count;
    DragOver(state, g_world->Scribble->Edit, state.range(0) != 0);
    SetPaintCounters(state, g_world->ScribbleOverviewPaints, overviewBefore, g_world->ScribbleEditPaints, editBefore);
}
BENCHMARK(BM_Scribble_MouseEvent)->ArgName("new_cell")->Arg(0)->Arg(1);

// For diagnosis: the two views rendered into their buffers, without widgets.
void BM_RenderViewsOnly(benchmark::State& state)
{
    const TDocument& ed = g_world->Form->Document();
    const TEditBoxTool& tool = g_world->Form->Tool();
    TBitmap32 cursorStrip, overview(kBoxWidth, kOverviewHeight), edit(kBoxWidth, kEditHeight);
    std::int64_t i = 0;
    for (auto _ : state) {
        const int cell = int(i++ % 70);
        // The strip is built from the set's pixels for each drawing, as
        // the window's redraw builds it.
        const TBitmap32 strip = ed.WorkStrip();
        RenderOverview(strip, ed.CurPos(), ed.StripBackColor(), cursorStrip, overview, kBoxWidth, kOverviewHeight);
        RenderEditBox(strip, ed.CurPos(), cell % 10, cell / 10, tool.PenColor(), edit, kBoxWidth, kEditHeight);
        benchmark::DoNotOptimize(edit.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderViewsOnly);

// For diagnosis: both boxes repainted from their buffers as they are, in
// one event-loop pass.
void BM_RepaintBoxesOnly(benchmark::State& state)
{
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    for (auto _ : state) {
        g_world->OverviewBox->Repaint();
        g_world->EditBox->Repaint();
        QCoreApplication::processEvents();
    }
    SetPaintCounters(state, g_world->OverviewPaints, overviewBefore, g_world->EditPaints, editBefore);
}
BENCHMARK(BM_RepaintBoxesOnly);

// ---- The paint event with the Text Preview open ------------------------------

// A map of Main with a..z, 4 columns each from font column 7 (a at 7..10)
// and a space, and a text of 500 lines that each use a: the worst case
// for the preview, whose every line shows the column a move paints (the
// move inside a cell paints cell (3, 1): upright font column 10, italic 8).
void SetUpPreview(bool open)
{
    TMainForm& form = *g_world->Form;
    TDocument& doc = form.Document();
    if (!doc.Map(FontSet::Main)) {  // an open benchmark reopened the ROM
        TGlyphMap map(FontSet::Main);
        for (int i = 0; i < 26; ++i)
            map.SetGlyph({char32_t(U'a' + i), 7 + 5 * i, 4, 5, 0});
        map.SetGlyph({U' ', 0, 0, 3, 0});
        doc.SetMap(FontSet::Main, map, QStringLiteral("Load Glyph Map"));
    }
    auto* preview = form.findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
    if (!preview) {
        form.findChild<QAction*>(QStringLiteral("TextPreview1"))->trigger();
        preview = form.findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
        QString text;
        for (int k = 0; k < 500; ++k)
            text += QStringLiteral("a quick brown fox jumps over the lazy dog %1\n").arg(k);
        preview->findChild<QPlainTextEdit*>(QStringLiteral("PreviewText"))->setPlainText(text);
    }
    if (open) {
        // Beside the main window, not over its edit box: a window shown
        // under the pointer takes it, and the edit box's leave would end
        // the stroke the benchmark paints.
        preview->move(form.frameGeometry().right() + 20, form.frameGeometry().top());
        preview->show();
        if (!QTest::qWaitForWindowExposed(preview))
            std::fprintf(stderr, "qfe_bench: the preview was not exposed\n");
    } else {
        preview->hide();
    }
    QCoreApplication::processEvents();
}

void BM_PaintWithPreview(benchmark::State& state)
{
    const bool open = state.range(0) != 0;
    SetUpPreview(open);
    TMainForm& form = *g_world->Form;
    const auto* preview = form.findChild<TTextPreviewWindow*>(QStringLiteral("TextPreviewWindow"));
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    const long drawnBefore = preview->Picture()->LinesDrawn();
    TEditBoxTool& tool = form.Tool();
    DragOver(state, g_world->EditBox, false, [&tool](std::int64_t i) { tool.PickPen(int(i % 2)); });
    // The frame the last moves fell in ends (outside the timing: at most
    // one redraw of the lines in a run of many moves).
    if (!QTest::qWaitFor([preview] { return !preview->Picture()->RedrawPending(); }, 1000))
        state.SkipWithError("the preview's frame never ended");
    QCoreApplication::processEvents();
    SetPaintCounters(state, g_world->OverviewPaints, overviewBefore, g_world->EditPaints, editBefore);
    // Preview lines drawn a move (the lines in view, each pen change's
    // redraw of the same lines outside the timing included).
    const double drawn = double(preview->Picture()->LinesDrawn() - drawnBefore) / double(state.iterations());
    state.counters["preview_lines"] = drawn;
    if (open && drawn == 0)
        state.SkipWithError("the preview drew no line");
    if (!open && drawn != 0)
        state.SkipWithError("the closed preview drew lines");
    // The other benchmarks run without the preview and the map: the ROM
    // opened anew, as they found it.
    const_cast<TTextPreviewWindow*>(preview)->hide();
    form.Document().CloseRom();
    form.OpenRomFile(g_world->RomPath);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PaintWithPreview)->ArgName("preview")->Arg(0)->Arg(1);

// ---- Target 2: opening a ROM ----------------------------------------------

void BM_ReadRomFile(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(g_world->RomPath);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the ROM");
            break;
        }
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
        benchmark::ClobberMemory();
        if (std::size_t(bytes.size()) != kRomSize) {
            state.SkipWithError("the ROM was not read whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
BENCHMARK(BM_ReadRomFile);

void BM_OpenRom(benchmark::State& state)
{
    TMainForm& form = *g_world->Form;
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.Document().CloseRom();
        QCoreApplication::processEvents();  // the window as it shows with no ROM
        state.ResumeTiming();
        form.OpenRomFile(g_world->RomPath);
        if (paint) {
            QCoreApplication::processEvents();  // the editing area shown and painted
        } else {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    SetPaintCounters(state, g_world->OverviewPaints, overviewBefore, g_world->EditPaints, editBefore);
    if (!form.Document().Editing() || form.Document().Fonts().RomImage().size() != kRomSize)
        state.SkipWithError("the ROM was not opened");
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
// painted:0 leaves the painting out of the timing; painted:1 counts it.
BENCHMARK(BM_OpenRom)->ArgName("painted")->Arg(1)->Arg(0);

// Open ROM as the editor's own code does it: the document reads, checks and
// decodes the file, and both views are rendered into buffers of the boxes'
// sizes on its signals, as the window's MakeCursor and MakeEditBox do (each
// builds the strip from the set's pixels). What it leaves out is Qt's switch
// of the window into its editing state (about twenty widgets shown, hidden
// and enabled), which BM_OpenRom counts.
void BM_OpenRomSession(benchmark::State& state)
{
    TDocument doc;
    TEditBoxTool tool(doc);
    TBitmap32 cursorStrip(CursorStripWidth, FontHeight), overview(kBoxWidth, kOverviewHeight),
        editBox(kBoxWidth, kEditHeight);
    long renders = 0;
    // The window's redraws: both views on a new view, position or pixels.
    const auto redraw = [&] {
        const TDocument& ed = doc;
        const TBitmap32 strip = ed.WorkStrip();
        RenderOverview(strip, ed.CurPos(), ed.StripBackColor(), cursorStrip, overview, kBoxWidth, kOverviewHeight);
        RenderEditBox(strip, ed.CurPos(), tool.HoverX(), tool.HoverY(), tool.PenColor(), editBox, kBoxWidth,
                      kEditHeight);
        renders += 2;
    };
    QObject::connect(&doc, &TDocument::ViewChanged, redraw);
    QObject::connect(&doc, &TDocument::PositionChanged, redraw);
    QObject::connect(&doc, &TDocument::PixelsChanged, [&](FontSet set) {
        if (set == doc.ActiveFontSet())
            redraw();
    });
    for (auto _ : state) {
        state.PauseTiming();
        doc.CloseRom();
        state.ResumeTiming();
        doc.OpenRom(g_world->RomPath);
        benchmark::DoNotOptimize(editBox.Bits());
        benchmark::ClobberMemory();
    }
    if (!doc.Editing() || renders < 2 * state.iterations())
        state.SkipWithError("the ROM was not opened and drawn");
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
BENCHMARK(BM_OpenRomSession);

} // namespace

int main(int argc, char** argv)
{
    // The paint targets are defined on the offscreen platform: no display
    // server and no compositor in the measured path.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preview remembers its text: in the test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    SetUpApplication();  // as main() does: the editor's style and font
    TBenchWorld world;
    if (!world.Open())
        return 1;
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete world.Scribble;
    delete world.Form;
    return 0;
}
