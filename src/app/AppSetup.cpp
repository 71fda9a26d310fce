#include "AppSetup.h"

#include "Artwork.h"
#include "DialogSeam.h"
#include "EditorStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>

void SetUpApplication()
{
    QApplication::setApplicationName(ApplicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(QFE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillmarch-font-editor"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(DrawIcon(size)));
    QApplication::setWindowIcon(icon);
    // The editor's font for everything, dialogs included.
    QApplication::setFont(EditorFont());
    // The style the platform chose, with its standard icons made when shown.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new TEditorStyle(base));
}
