#include "AppSetup.h"
#include "MainUnit.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();
    TMainForm MainForm;
    MainForm.show();
    // A ROM named on the command line (as a desktop file manager passes it)
    // is opened as if chosen in "Open ROM", before the window's first paint:
    // the window comes up with the ROM in the editor.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        MainForm.OpenRomFile(args.at(1));
    return app.exec();
}
