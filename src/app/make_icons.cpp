// Writes the program's icon at the sizes a desktop asks for:
// make-icons OUTDIR  ->  OUTDIR/<size>/quillmarch-font-editor.png
#include "Artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Lets the tool run where there is no display, while a platform already chosen in the
    // environment is kept. This must come before the application object, which reads the variable
    // when it is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-icons OUTDIR\n");
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1").arg(size);
        // A directory that cannot be made shows up as a failed save just below.
        QDir().mkpath(dir);
        if (!DrawIcon(size).save(dir + QStringLiteral("/quillmarch-font-editor.png"))) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
