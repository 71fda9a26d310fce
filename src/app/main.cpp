#include "Artwork.h"
#include "MainUnit.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarch Font Editor"));
    QApplication::setDesktopFileName(QStringLiteral("quillmarch-font-editor"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(DrawIcon(size)));
    QApplication::setWindowIcon(icon);
    TMainForm MainForm;
    MainForm.show();
    // A ROM named on the command line (as a desktop file manager passes it)
    // is opened once the window is up, as if chosen in "Open ROM".
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        QTimer::singleShot(0, &MainForm, [&MainForm, file = args.at(1)] { MainForm.OpenRomFile(file); });
    return app.exec();
}
