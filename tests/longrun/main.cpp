// qfe-longrun: the seeded random editing session of the widget tests, run
// in the real main window for a given number of minutes. It prints the
// operations done and the resident memory (VmRSS) at the start, after the
// first minute and at the end, and exits 1 at the first difference from
// the model.
//
//   QT_QPA_PLATFORM=offscreen qfe-longrun [--minutes N] [--seed S]
#include "LongRunDriver.h"

#include "DialogSeam.h"
#include "MainUnit.h"
#include "support/RomFactory.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Answers file dialogs from queues and keeps every text it was asked to show.
class TQueuedDialogs : public TDialogSeam {
public:
    std::deque<std::optional<QString>> OpenAnswers, SaveAnswers;
    QStringList Messages, Errors;

    std::optional<QString> RunOpenDialog(QWidget*, const TFileDialogSettings&) override { return Next(OpenAnswers); }
    std::optional<QString> RunSaveDialog(QWidget*, const TFileDialogSettings&) override { return Next(SaveAnswers); }
    void ShowMessage(QWidget*, const QString& text) override { Messages << text; }
    void ShowError(QWidget*, const QString& text) override { Errors << text; }
    void ShowModal(QDialog*) override {}

private:
    std::optional<QString> Next(std::deque<std::optional<QString>>& answers)
    {
        if (answers.empty()) {
            std::fprintf(stderr, "qfe-longrun: a file dialog came that the script did not expect\n");
            std::exit(1);
        }
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Resident memory of this process in KiB, from /proc/self/status.
long VmRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Report(const char* when, double seconds, long operations)
{
    std::printf("%-14s %8.1f s  %9ld operations  VmRSS %7ld KiB\n", when, seconds, operations, VmRssKiB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    double minutes = 3;
    std::uint32_t seed = 20241215u;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--minutes") && i + 1 < args.size())
            minutes = args[++i].toDouble();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else {
            std::fprintf(stderr, "usage: qfe-longrun [--minutes N] [--seed S]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "qfe-longrun: cannot make a temporary folder\n");
        return 2;
    }
    const TRelease& release = ReleaseMK();
    const std::vector<std::uint8_t> rom = MakeRom(release, DefaultRomSize, seed);
    const QString romPath = dir.filePath(QStringLiteral("start.rom"));
    WriteBytes(romPath.toStdString(), rom);

    auto seam = std::make_unique<TQueuedDialogs>();
    TQueuedDialogs* dialogs = seam.get();
    TMainForm form(std::move(seam));
    QCursor::setPos(0, 0);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "qfe-longrun: the window was not shown\n");
        return 2;
    }

    TLongRunHooks hooks{
        [dialogs](const std::optional<QString>& answer) { dialogs->OpenAnswers.push_back(answer); },
        [dialogs](const std::optional<QString>& answer) { dialogs->SaveAnswers.push_back(answer); },
        [dialogs] { return dialogs->Errors; },
        [dialogs] { return dialogs->Messages; },
    };
    TLongRunDriver run(form, hooks, dir.path(), rom, release, seed);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::printf("qfe-longrun: seed %u, %.1f minutes\n", seed, minutes);
    Report("start", 0, 0);

    bool ok = run.Start(romPath);
    bool reportedMinute = false;
    while (ok && elapsed() < minutes * 60) {
        ok = run.Step();
        if (!reportedMinute && elapsed() >= 60) {
            Report("after 1 minute", elapsed(), run.Operations());
            reportedMinute = true;
        }
    }
    if (ok)
        ok = run.Finish();
    Report("end", elapsed(), run.Operations());

    std::printf("saves checked %ld, refused saves %ld, exports checked %ld, pixels painted %ld\n", run.SavesChecked(),
                run.RefusedSaves(), run.ExportsChecked(), run.PixelsPainted());
    for (int op = 0; op < int(TRunOp::Count); ++op)
        std::printf("  %-11s %ld\n", RunOpName(TRunOp(op)), run.Count(TRunOp(op)));
    if (!ok) {
        std::printf("FAILED: %s\n", run.Failure().c_str());
        return 1;
    }
    std::printf("the final save holds exactly the model's pixels\n");
    return 0;
}
