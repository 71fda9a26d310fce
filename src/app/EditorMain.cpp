#include "EditorMain.h"

#include "AppSetup.h"
#include "MainUnit.h"
#include "QuitSignals.h"
#include "RecoveryOffer.h"

#include <QApplication>
#include <QStringList>

int RunEditor(QApplication& app, const std::function<void(TMainForm&)>& started)
{
    SetUpApplication();
    TMainForm MainForm;
    MainForm.show();
    // A ROM named on the command line (as a desktop file manager passes it)
    // is opened as if chosen in "Open ROM", before the window's first paint:
    // the window comes up with the ROM in the editor, and its recovery
    // copies are offered. Without one, every copy found is offered.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        MainForm.OpenRomFile(args.at(1));
    else
        MainForm.Recovery().OfferAtStart();
    // A logout or a kill with SIGTERM writes the copy before the editor goes,
    // and ends the event loop without closing the window: a close would ask
    // about the unsaved changes, and nobody is there to answer.
    CatchQuitSignals(&MainForm, [&MainForm] {
        MainForm.Recovery().AboutToClose();
        QCoreApplication::exit(0);
    });
    if (started)
        started(MainForm);
    return app.exec();
}
