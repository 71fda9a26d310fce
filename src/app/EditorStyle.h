// The platform's style, with its standard icons made when first shown.
//
// A standard icon is made from picture files, and the first picture file a
// process reads has Qt load every image-format plug-in (two dozen shared
// libraries) to find the one that reads it. The menu bar makes the icon of
// its overflow button when it is made, though that button never shows in the
// editor's fixed-size window: each start paid for all the plug-ins, in time
// and in memory. Everything else is the base style's own.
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
