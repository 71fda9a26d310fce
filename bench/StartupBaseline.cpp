// The start-up baseline: a plain Qt Widgets program that shows a main window
// with a 517 x 473 client area (the editor's size) and one text label, and
// that holds a ROM's bytes:
//   qfe_startup_baseline [ROM]
// The named file is read whole into a QByteArray kept as the label's data,
// after the window is shown and before its first paint, as the editor opens
// a ROM named on its command line; so the memory of holding the ROM is in
// both programs' figures.
#include "StartupHarness.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QVariant>

int main(int argc, char** argv)
{
    const auto started = harness::TClock::now();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: qfe_startup_baseline [ROM]\n");
        return 1;
    }
    QMainWindow window;
    auto* client = new QWidget(&window);
    client->setFixedSize(517, 473);
    window.setCentralWidget(client);
    auto* label = new QLabel(QStringLiteral("Font set:"), client);
    label->move(8, 12);
    return harness::Run(app, window, [&] {
        if (args.size() < 2)
            return true;
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        label->setProperty("rom", bytes);
        return !bytes.isEmpty();
    }, started);
}
