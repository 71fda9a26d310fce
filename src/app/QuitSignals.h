// SIGTERM and SIGHUP (a logout, a shutdown, a terminal closed) as a call on
// the event loop's thread: the signal handler only writes a byte into a
// socket pair (all it may safely do), which a QSocketNotifier reads.
#pragma once

#include <functional>

class QObject;

// From now on each SIGTERM or SIGHUP runs `onSignal` on the thread of
// `context`'s event loop while `context` lives. Once per process.
void CatchQuitSignals(QObject* context, std::function<void()> onSignal);
