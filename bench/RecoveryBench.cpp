// The recovery copy against the paint event, in one run:
//
//   RecoveryPaint/copying:0   one move with a button held over the edit box
//                  of the real window on a 4 MiB ROM, as a real mouse event,
//                  then the event loop's pass (the paint event's figure)
//   RecoveryPaint/copying:1   the same while the keeper copies the document
//                  all the time: its delay 0, so each pass that follows a
//                  change takes a snapshot and hands a write to the keeper's
//                  thread as soon as the last one is done (the worst case;
//                  the editor waits 20 s). The target: no more than
//                  copying:0, within the noise
//   RecoverySnapshot          what a copy costs the window's thread (the
//                  snapshot of the pixels and the maps), for information
//   RecoveryCopyWrite         the keeper thread's job: the patch from the
//                  4 MiB image, the encoding and the write through a
//                  temporary file, for information
#include "AppSetup.h"
#include "MainUnit.h"
#include "RecoveryOffer.h"
#include "editor/Recovery.h"
#include "editor/RecoveryKeeper.h"
#include "support/RomFactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kRomSize = 4u << 20;

struct TWorld {
    QTemporaryDir Temp;
    QString RomPath;
    std::unique_ptr<TMainForm> Form;
    QWidget* EditBox = nullptr;
    long Written = 0;

    bool Open()
    {
        if (!Temp.isValid())
            return false;
        RomPath = Temp.filePath(QStringLiteral("bench.rom"));
        WriteBytes(RomPath.toStdString(), MakeRom(ReleaseMK(), kRomSize, 4242u));
        Form = std::make_unique<TMainForm>();
        Form->Recovery().SetFolder(Temp.filePath(QStringLiteral("recovery")));
        Form->show();
        Form->OpenRomFile(RomPath);
        EditBox = Form->findChild<QWidget*>(QStringLiteral("EditPaintBox"));
        QObject::connect(&Form->Recovery().Keeper(), &TRecoveryKeeper::CopyWritten, [this] { ++Written; });
        QCoreApplication::processEvents();
        return Form->Document().Editing() && EditBox;
    }
};

TWorld* g_world = nullptr;

void Send(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_RecoveryPaint(benchmark::State& state)
{
    const bool copying = state.range(0) != 0;
    TRecoveryKeeper& keeper = g_world->Form->Recovery().Keeper();
    keeper.SetDelay(copying ? 0 : TRecoveryKeeper::DefaultDelayMs);
    TEditBoxTool& tool = g_world->Form->Tool();
    QWidget* box = g_world->EditBox;
    const long writtenBefore = g_world->Written;
    // To and fro inside cell (3, 1), a new colour at every move.
    Send(box, QEvent::MouseButtonPress, {160, 63}, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    std::int64_t i = 1;
    for (auto _ : state) {
        tool.PickPen(int(i % 2));
        Send(box, QEvent::MouseMove, {160 + int(i % 2) * 20, 63 + int(i % 3) * 10}, Qt::NoButton, Qt::LeftButton);
        ++i;
        QCoreApplication::processEvents();
    }
    Send(box, QEvent::MouseButtonRelease, {160, 63}, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    keeper.SetDelay(TRecoveryKeeper::DefaultDelayMs);
    keeper.Flush();
    QCoreApplication::processEvents();
    state.counters["copies"] = double(g_world->Written - writtenBefore);
    if (copying && g_world->Written == writtenBefore)
        state.SkipWithError("no copy was written");
}
BENCHMARK(BM_RecoveryPaint)->ArgName("copying")->Arg(0)->Arg(1);

void BM_RecoverySnapshot(benchmark::State& state)
{
    const TDocument& doc = g_world->Form->Document();
    const auto base = RecoveryBaseAsOpened(doc.Fonts());
    for (auto _ : state) {
        TRecoverySnapshot snapshot = SnapshotForRecovery(doc, base, 0);
        benchmark::DoNotOptimize(snapshot.Pixels[0].Bits());
    }
}
BENCHMARK(BM_RecoverySnapshot);

void BM_RecoveryCopyWrite(benchmark::State& state)
{
    const TDocument& doc = g_world->Form->Document();
    const TRecoverySnapshot snapshot = SnapshotForRecovery(doc, RecoveryBaseAsOpened(doc.Fonts()), 0);
    const QString path = g_world->Temp.filePath(QStringLiteral("bench.recovery"));
    for (auto _ : state)
        WriteRecoveryCopy(path, MakeRecoveryCopy(snapshot));
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRomSize));
}
BENCHMARK(BM_RecoveryCopyWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    SetUpApplication();
    TWorld world;
    if (!world.Open()) {
        std::fprintf(stderr, "qfe_bench_recovery: the ROM was not opened\n");
        return 1;
    }
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Unsaved: the keeper's copies go with the temporary folder.
    world.Form.reset();
    return 0;
}
