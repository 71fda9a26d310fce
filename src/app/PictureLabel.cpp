#include "PictureLabel.h"

#include <QPaintEvent>
#include <QPainter>

TPictureLabel::TPictureLabel(std::function<QImage()> draw, QWidget* parent) : QLabel(parent), draw_(std::move(draw)) {}

const QImage& TPictureLabel::Picture()
{
    if (picture_.isNull() && draw_)
        picture_ = draw_();
    return picture_;
}

void TPictureLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Placed top left, as a label shows a picture it is given.
    painter.drawImage(event->rect(), Picture(), event->rect());
}
