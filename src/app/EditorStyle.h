// The platform's style, with its standard icons made when first shown
// rather than when asked for: the menu bar asks for the icon of its overflow
// button, which never shows in the editor's fixed-size window, and making
// any standard icon loads Qt's image-format plug-ins (docs/performance.md
// has the figures). Everything else is the base style's own.
#pragma once

#include <QProxyStyle>

class TEditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps `base` and takes it over.
    explicit TEditorStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
