// The editor as it starts for a user (RunEditor), with one edit made once it
// is up: the recovery test kills this process with SIGKILL once the keeper
// has written its copy, which it reports on standard output.
#include "EditorMain.h"
#include "MainUnit.h"
#include "RecoveryOffer.h"
#include "RecoveryScript.h"
#include "editor/RecoveryKeeper.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunEditor(app, [](TMainForm& form) {
        TRecoveryKeeper& keeper = form.Recovery().Keeper();
        keeper.SetDelay(200);  // the keeper's own timer, sooner than 20 s
        QObject::connect(&keeper, &TRecoveryKeeper::CopyWritten, [](const QString& path) {
            std::printf("written %s\n", path.toLocal8Bit().constData());
            std::fflush(stdout);
        });
        PaintAndEditTheMap(form);
    });
}
