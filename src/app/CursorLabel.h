// The "Cursor Position: CxR" label under the edit box. It changes at most
// once a pointer move, so it keeps each caption it has drawn as laid-out
// text (there are at most 71 of them) and paints that instead of laying the
// text out again at every repaint.
#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

class TCursorLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHash<QString, QStaticText> captions_;
};
