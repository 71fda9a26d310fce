// Running the built quillfont as a separate process, as scripts run it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Which quillfont to start and where; by default the built executable in
// the test's current folder.
struct TLaunch {
    QString Exe = QStringLiteral(QUILLFONT_EXE);
    QString WorkDir;                    // empty: the test's current folder
};

// Runs quillfont as scripts on a machine without a display do: the test's
// environment without the variables that name a display or a Qt platform.
inline TRun Quillfont(const QStringList& args, const TLaunch& launch = {})
{
    QProcess process;
    if (!launch.WorkDir.isEmpty())
        process.setWorkingDirectory(launch.WorkDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(launch.Exe, args);
    EXPECT_TRUE(process.waitForStarted(-1)) << process.errorString().toStdString();
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    TRun run;
    run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}
