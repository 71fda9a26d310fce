// The editor's start, shared by the program and the tests that run it as
// a process of its own.
#pragma once

#include <functional>

class QApplication;
class TMainForm;

// Sets the application up, shows the main window, opens a ROM named on the
// command line (its recovery copies offered) or offers every recovery copy
// found, catches SIGTERM and SIGHUP (the copy is written, then the editor
// quits), and runs the event loop. `started` runs once all that is done,
// just before the loop.
int RunEditor(QApplication& app, const std::function<void(TMainForm&)>& started = {});
