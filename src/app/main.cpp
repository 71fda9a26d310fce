#include "MainUnit.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarch Font Editor"));
    TMainForm MainForm;
    MainForm.show();
    // A ROM named on the command line (as a desktop file manager passes it)
    // is opened once the window is up, as if chosen in "Open ROM".
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        QTimer::singleShot(0, &MainForm, [&MainForm, file = args.at(1)] { MainForm.OpenRomFile(file); });
    return app.exec();
}
