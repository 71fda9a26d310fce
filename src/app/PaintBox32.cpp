/*
 * Paints a widget from a bitmap it owns and turns Qt mouse events into signals. Drawing code takes
 * the bitmap from Buffer(), draws into it and calls Repaint(); a later paintEvent copies the
 * exposed rectangle to the screen. The press and release handlers share primaryPressed_ to tell a
 * click from a release that began elsewhere.
 */
#include "PaintBox32.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

TPaintBox32::TPaintBox32(QWidget* parent) : QWidget(parent)
{
    // Without tracking Qt sends moves only while a button is held, so MouseMove would miss plain
    // hovering.
    setMouseTracking(true);
    // The buffer covers every pixel; nothing behind it needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TBitmap32& TPaintBox32::Buffer()
{
    // Each dimension grows on its own and never shrinks: a 100x50 buffer in an 80x60 widget
    // becomes 100x60, with the old pixels kept at the top left.
    if (buffer_.Width() < width() || buffer_.Height() < height()) {
        TBitmap32 grown(std::max(buffer_.Width(), width()), std::max(buffer_.Height(), height()));
        buffer_.DrawTo(grown, 0, 0);
        buffer_ = std::move(grown);
    }
    return buffer_;
}

void TPaintBox32::Repaint()
{
    update();
}

void TPaintBox32::paintEvent(QPaintEvent* event)
{
    TBitmap32& buf = Buffer();
    // RGB32 reads the same 0xAARRGGBB words and ignores the alpha byte. The
    // image only wraps the buffer: nothing is copied.
    const QImage image(reinterpret_cast<const uchar*>(buf.Bits()), buf.Width(), buf.Height(),
                       qsizetype(buf.Width()) * 4, QImage::Format_RGB32);
    const QRect r = event->rect();
    QPainter painter(this);
    painter.drawImage(r.topLeft(), image, r);
}

void TPaintBox32::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        primaryPressed_ = true;
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), p.x(), p.y());
}

void TPaintBox32::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(p.x(), p.y());
}

void TPaintBox32::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const bool click = primaryPressed_ && rect().contains(p);
        primaryPressed_ = false;
        if (click)
            emit Click();
    }
    emit MouseUp(event->button(), p.x(), p.y());
}

void TPaintBox32::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit MouseLeave();
}
