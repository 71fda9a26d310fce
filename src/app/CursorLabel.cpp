#include "CursorLabel.h"

#include <QPainter>

void TCursorLabel::paintEvent(QPaintEvent*)
{
    auto it = captions_.find(text());
    if (it == captions_.end()) {
        QStaticText caption(text());
        caption.setTextFormat(Qt::PlainText);
        caption.prepare(QTransform(), font());
        it = captions_.insert(text(), caption);
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const int top = (height() - fontMetrics().height()) / 2;
    painter.drawStaticText(QPoint(0, top), *it);
}
