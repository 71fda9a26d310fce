// The command-line baseline: a process that links the Qt libraries quillfont
// links (Qt Core and Qt Gui), starts the application object quillfont starts
// (QCoreApplication: it runs without a display) and exits.
#include <QCoreApplication>
#include <QImage>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillfont"));
    // One use of Qt Gui, so that the linker keeps it whatever its defaults:
    // a null image, which allocates nothing.
    return QImage().isNull() ? 0 : 1;
}
