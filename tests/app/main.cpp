// The widget tests run the real main window, so they need a QApplication,
// set up as the editor sets up its own; without a display they use the
// offscreen platform.
#include "AppSetup.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetUpApplication();
    // Settings the windows keep (the text preview's) go to a test folder
    // under a name of their own, never to the user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("quillmarch-font-editor-tests"));
    return RUN_ALL_TESTS();
}
