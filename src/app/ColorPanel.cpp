/*
 * Press and release form a pair through one flag: the press records whether the left button went
 * down, and the release reads and clears it. Painting depends only on the colour and the chosen
 * flag.
 */
#include "ColorPanel.h"

#include <QMouseEvent>
#include <QPainter>

TColorPanel::TColorPanel(TColor32 color, QWidget* parent) : QWidget(parent), color_(color)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorPanel::SetChosen(bool chosen)
{
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    update();
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect area = rect();
    if (chosen_) {
        // Each fill is covered by the next except for its 2-pixel rim, so the colour starts 4
        // pixels in.
        for (const QColor& ring : {QColor(Qt::black), QColor(Qt::white)}) {
            painter.fillRect(area, ring);
            area.adjust(FrameRingWidth, FrameRingWidth, -FrameRingWidth, -FrameRingWidth);
        }
    }
    painter.fillRect(area, QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)));
}

void TColorPanel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release here even when the pointer has left the panel, hence the bounds test.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit Clicked();
}
