// The command-line baseline: starts the Qt application object quillfont
// starts (QCoreApplication) and exits.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillfont"));
    return 0;
}
