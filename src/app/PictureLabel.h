// A label that shows a picture drawn by code: the picture is drawn once, when
// the label is made, and shown as a label shows any pixmap (top left; the
// main window's start picture is exactly the label's size).
#pragma once

#include <QImage>
#include <QLabel>

#include <functional>

class TPictureLabel : public QLabel {
    Q_OBJECT
public:
    TPictureLabel(const std::function<QImage()>& draw, QWidget* parent = nullptr);
};
