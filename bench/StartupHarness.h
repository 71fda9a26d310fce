// The common part of the two start-up harnesses (qfe_startup_editor and
// qfe_startup_baseline): shows the window, runs the harness's step at once
// (opening a ROM, as main() does, or nothing), waits for the window's first
// expose, lets the event loop paint, then prints one line of figures and
// quits:
//
//   shown_ms=<main() to the first expose> done_ms=<main() to the first paint>
//   painted_ns=<CLOCK_MONOTONIC at the first paint> paint_cpu_ms=<process CPU time
//   to the first paint> rss_kb=<VmRSS> hwm_kb=<VmHWM>
//
// bench/startup.py takes the time of the spawn on the same clock, so that
// painted_ns less the spawn is the start-up as a user sees it, including
// the loading of the libraries before main(); paint_cpu_ms counts from the
// process's start too.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace harness {

using TClock = std::chrono::steady_clock;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

// A clock's reading in ns.
inline long long ClockNs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

inline double MsSince(TClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - t).count();
}

// Sees the first expose of the window's native window.
class TFirstExpose : public QObject {
public:
    TFirstExpose(QWidget& window, std::function<void()> onShown) : window_(window), onShown_(std::move(onShown)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Expose && watched == window_.windowHandle()
            && window_.windowHandle()->isExposed()) {
            seen_ = true;
            // Continue once the expose has been handled: by then the window's
            // first picture is painted and flushed.
            QTimer::singleShot(0, this, onShown_);
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> onShown_;
    bool seen_ = false;
};

// Shows `window` and runs `step` (false: failed, exit status 2); after the
// window's first expose processes the events still pending, prints the
// figures and quits.
inline int Run(QApplication& app, QWidget& window, const std::function<bool()>& step, TClock::time_point started)
{
    double shownMs = 0;
    TFirstExpose watch(window, [&] {
        shownMs = MsSince(started);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const long long paintedNs = ClockNs(CLOCK_MONOTONIC);
        const double cpuMs = double(ClockNs(CLOCK_PROCESS_CPUTIME_ID)) / 1e6;
        std::printf("shown_ms=%.3f done_ms=%.3f painted_ns=%lld paint_cpu_ms=%.3f rss_kb=%ld hwm_kb=%ld\n", shownMs,
                    MsSince(started), paintedNs, cpuMs, StatusKb("VmRSS"), StatusKb("VmHWM"));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.installEventFilter(&watch);
    window.show();
    if (!step())
        return 2;
    const int rc = app.exec();
    app.removeEventFilter(&watch);
    return rc;
}

} // namespace harness
