/*
 * Painting looks the current text up in a cache of rendered captions and draws one only on a miss.
 * Change and resize events empty that cache before the base class handles them.
 */
#include "CursorLabel.h"

#include <QEvent>
#include <QPainter>

TCursorLabel::TCursorLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Plain text: no rich-text sniffing at every caption change.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TCursorLabel::RenderCaption() const
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels and tagged with the ratio, so the drawing below uses
    // label coordinates: at ratio 1.5, a 100 x 20 label gets 150 x 30 pixels.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, so the fill must come before the text.
    image.fill(palette().color(QPalette::Active, backgroundRole()));
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(rect(), int(alignment()), text());
    return image;
}

void TCursorLabel::paintEvent(QPaintEvent*)
{
    auto it = captions_.find(text());
    if (it == captions_.end())
        it = captions_.insert(text(), RenderCaption());
    QPainter painter(this);
    painter.drawImage(0, 0, *it);
}

void TCursorLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        captions_.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void TCursorLabel::resizeEvent(QResizeEvent* event)
{
    captions_.clear();
    QLabel::resizeEvent(event);
}
