#include "PictureLabel.h"

#include <QPixmap>

TPictureLabel::TPictureLabel(const std::function<QImage()>& draw, QWidget* parent) : QLabel(parent)
{
    setPixmap(QPixmap::fromImage(draw()));
}
