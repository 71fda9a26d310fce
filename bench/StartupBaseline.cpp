// The start-up baseline: a minimal Qt Widgets program that shows an empty
// main window with a 517 x 473 client area, the editor's size.
//
// With --text the window also shows one line of text (a QLabel), for
// reference: the first text a process shows sets up the font database
// (fontconfig, FreeType, HarfBuzz), which the empty window never does.
#include "StartupHarness.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    const auto started = harness::TClock::now();
    QApplication app(argc, argv);
    QMainWindow window;
    auto* client = new QWidget(&window);
    client->setFixedSize(517, 473);
    window.setCentralWidget(client);
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("Font set:"), client))->move(8, 12);
    return harness::Run(app, window, [] { return true; }, started);
}
