// qfe-longrun: the seeded random editing session of the editor tests, driven
// through the edit-box tool's and the document's operations for a given
// number of minutes. It prints the operations done and the resident memory
// (VmRSS) at the start, after the first minute and at the end, and exits 1
// at the first difference from the model, with the last operations for
// reproduction.
//
//   qfe-longrun [--minutes N] [--seed S] [--release MK|G] [--dump] [--valid-checksum]
#include "SessionRunDriver.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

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

int Usage()
{
    std::fprintf(stderr, "usage: qfe-longrun [--minutes N] [--seed S] [--release MK|G] [--dump] [--valid-checksum]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 3;
    std::uint32_t seed = 20241215u;
    TSessionRunRom rom{&ReleaseMK, false, false};
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--minutes") && hasValue)
            minutes = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--seed") && hasValue)
            seed = std::uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--release") && hasValue) {
            const std::string release = argv[++i];
            if (release != "MK" && release != "G")
                return Usage();
            rom.Release = release == "MK" ? &ReleaseMK : &ReleaseG;
        } else if (!std::strcmp(argv[i], "--dump"))
            rom.CopierDump = true;
        else if (!std::strcmp(argv[i], "--valid-checksum"))
            rom.ValidChecksum = true;
        else
            return Usage();
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "qfe-longrun: cannot make a temporary folder\n");
        return 2;
    }
    TSessionRunDriver run(dir.path(), rom, seed);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::printf("qfe-longrun: seed %u, %.1f minutes, release %s%s%s\n", seed, minutes,
                rom.Release == &ReleaseMK ? "MK" : "G", rom.CopierDump ? ", copier dump" : "",
                rom.ValidChecksum ? ", valid checksum" : "");
    Report("start", 0, 0);

    bool ok = run.Start();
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

    std::printf("saves checked %ld, refused saves %ld, failed saves %ld, exports checked %ld\n", run.SavesChecked(),
                run.RefusedSaves(), run.FailedSaves(), run.ExportsChecked());
    std::printf("imports %ld with a step, %ld without, refused opens %ld, undo-all checks %ld, deepest history %ld, "
                "pixels painted %ld\n",
                run.ImportSteps(), run.ImportsWithoutStep(), run.RefusedOpens(), run.UndoAllChecks(),
                run.DeepestHistory(), run.PixelsPainted());
    for (int op = 0; op < int(TSessionOp::Count); ++op)
        std::printf("  %-11s %ld\n", SessionOpName(TSessionOp(op)), run.Count(TSessionOp(op)));
    if (!ok) {
        std::printf("FAILED: %s\n", run.Failure().c_str());
        return 1;
    }
    std::printf("the final save held exactly the model's pixels; undoing every step gave the fonts as opened\n");
    return 0;
}
