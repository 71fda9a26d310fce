// The widget tests run the real main window, so they need a QApplication,
// set up as the editor sets up its own; without a display they use the
// offscreen platform.
#include "AppSetup.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest runs every test in a process of its own, several at a time. The
    // user's application data (recovery copies) and settings are found from
    // HOME in test mode: a folder of each process's own, so that no test
    // reads or leaves a file of the user's or another test's. Fonts keep the
    // cache they had.
    const QTemporaryDir home;
    if (!home.isValid())
        return 2;
    if (!qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", (qgetenv("HOME") + "/.cache"));
    qputenv("HOME", QFile::encodeName(home.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetUpApplication();
    // Settings the windows keep go to a test folder under a name of their
    // own.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("quillmarch-font-editor-tests"));
    return RUN_ALL_TESTS();
}
