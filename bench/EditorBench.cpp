// In-process benchmarks of the editor, each beside the plain operation its
// target is a ratio of, so that both are measured in the same run:
//
//   PaintEvent_MouseEvent   one move with a button held over the edit box,
//                  as a real mouse event: the strip pixel, both views
//                  rebuilt, both boxes repainted through the real widgets
//                  (offscreen platform), then the event loop's pass
//   MemcpyBoxes    memcpy of the two boxes' pixels (500 x 21 + 500 x 300)
//   RenderViewsOnly, RepaintBoxesOnly   the two halves of a paint event, for
//                  diagnosis
//
//   OpenRom        LoadFont of a 4 MiB generated ROM, then InitEditor with
//                  both views drawn, and the event-loop pass that repaints
//                  the boxes
//   ReadRomFile    reading the same file into memory, nothing else
//
// bench/run.py runs this binary with interleaved repetitions and reports the
// medians and ratios.
#include "MainUnit.h"
#include "PaintBox32.h"
#include "editor/Views.h"
#include "support/RomFactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

// The window with a generated ROM open, shared by the benchmarks.
struct TBenchWorld {
    QTemporaryDir Dir;
    QString RomPath;
    TMainForm* Form = nullptr;
    TPaintBox32* OverviewBox = nullptr;
    TPaintBox32* EditBox = nullptr;
    TPaintCounter OverviewPaints, EditPaints;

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
        if (!Form->Session().Fonts().RomLoaded || !OverviewBox || !EditBox)
            return Report("the ROM did not open");
        if (!EditBox->isVisible() || EditBox->size() != QSize(kBoxWidth, kEditHeight)
            || OverviewBox->size() != QSize(kBoxWidth, kOverviewHeight))
            return Report("the boxes are not shown at 500 x 21 and 500 x 300");
        OverviewBox->installEventFilter(&OverviewPaints);
        EditBox->installEventFilter(&EditPaints);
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
// of a drag do (a cell is 50 x 42 pixels): the label keeps its text.
QPoint MovePosition(std::int64_t i, bool newCell)
{
    if (!newCell)
        return {60 + int(i % 2) * 20, 63 + int(i % 3) * 10};
    const int cell = int(i % 70);
    return {(cell % 10) * 50 + 25, (cell / 10) * 42 + 21};
}

void SetPaintCounters(benchmark::State& state, long overviewBefore, long editBefore)
{
    const double n = double(state.iterations());
    state.counters["overview_paints"] = double(g_world->OverviewPaints.Count - overviewBefore) / n;
    state.counters["edit_paints"] = double(g_world->EditPaints.Count - editBefore) / n;
}

// ---- Target 1: one paint event --------------------------------------------

void BM_MemcpyBoxes(benchmark::State& state)
{
    std::vector<std::uint32_t> overviewSrc(std::size_t(kBoxWidth * kOverviewHeight), 0xFF336699u);
    std::vector<std::uint32_t> editSrc(std::size_t(kBoxWidth * kEditHeight), 0xFF996633u);
    std::vector<std::uint32_t> overviewDst(overviewSrc.size(), 1u), editDst(editSrc.size(), 1u);
    for (auto _ : state) {
        std::memcpy(overviewDst.data(), overviewSrc.data(), overviewSrc.size() * 4);
        std::memcpy(editDst.data(), editSrc.data(), editSrc.size() * 4);
        benchmark::DoNotOptimize(overviewDst.data());
        benchmark::DoNotOptimize(editDst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(overviewSrc.size() + editSrc.size()) * 4);
}
BENCHMARK(BM_MemcpyBoxes);

// A real mouse move event with the primary button held, delivered to the edit
// box, and the event loop pass that follows it (the label's repaint).
void BM_PaintEvent_MouseEvent(benchmark::State& state)
{
    TPaintBox32* box = g_world->EditBox;
    const bool newCell = state.range(0) != 0;
    const auto send = [box](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), QPointF(box->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    send(QEvent::MouseButtonPress, MovePosition(0, newCell), Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    std::int64_t i = 1;
    for (auto _ : state) {
        send(QEvent::MouseMove, MovePosition(i++, newCell), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    SetPaintCounters(state, overviewBefore, editBefore);
    send(QEvent::MouseButtonRelease, MovePosition(i, newCell), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    if (g_world->Form->Session().Editor().MouseDrawing)
        state.SkipWithError("the release did not end painting");
}
BENCHMARK(BM_PaintEvent_MouseEvent)->ArgName("new_cell")->Arg(0)->Arg(1);

// For diagnosis: the two views rendered into their buffers, without widgets.
void BM_RenderViewsOnly(benchmark::State& state)
{
    const TEditorState& ed = g_world->Form->Editor;
    TBitmap32 cursorStrip, overview(kBoxWidth, kOverviewHeight), edit(kBoxWidth, kEditHeight);
    std::int64_t i = 0;
    for (auto _ : state) {
        const int cell = int(i++ % 70);
        RenderOverview(ed.WorkStrip, ed.CurPos, ed.StripBackColor, cursorStrip, overview, kBoxWidth, kOverviewHeight);
        RenderEditBox(ed.WorkStrip, ed.CurPos, cell % 10, cell / 10, ed.PenColor, edit, kBoxWidth, kEditHeight);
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
    SetPaintCounters(state, overviewBefore, editBefore);
}
BENCHMARK(BM_RepaintBoxesOnly);

// ---- Target 2: opening a ROM ----------------------------------------------

void BM_ReadRomFile(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(g_world->RomPath);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("cannot open the ROM");
            break;
        }
        std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
BENCHMARK(BM_ReadRomFile);

void BM_OpenRom(benchmark::State& state)
{
    TMainForm& form = *g_world->Form;
    const long overviewBefore = g_world->OverviewPaints.Count, editBefore = g_world->EditPaints.Count;
    for (auto _ : state) {
        form.LoadFont(g_world->RomPath);
        form.InitEditor(0, 0);
        QCoreApplication::processEvents();  // the boxes' repaint
    }
    SetPaintCounters(state, overviewBefore, editBefore);
    if (!form.Session().Fonts().RomLoaded || form.Session().Fonts().RomImage.size() != kRomSize)
        state.SkipWithError("the ROM was not loaded");
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
BENCHMARK(BM_OpenRom);

} // namespace

int main(int argc, char** argv)
{
    // The paint targets are defined on the offscreen platform: no display
    // server and no compositor in the measured path.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TBenchWorld world;
    if (!world.Open())
        return 1;
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete world.Form;
    return 0;
}
