// A label that shows a picture drawn by code, drawn when the label is first
// painted rather than when it is made. The main window's start picture is
// only ever seen when the editor starts without a ROM; started with one, the
// window opens the ROM before its first paint and the picture is never drawn.
#pragma once

#include <QImage>
#include <QLabel>

#include <functional>

class TPictureLabel : public QLabel {
    Q_OBJECT
public:
    TPictureLabel(std::function<QImage()> draw, QWidget* parent = nullptr);

    // The picture, drawn now if it has not been yet.
    const QImage& Picture();
    bool PictureDrawn() const { return !picture_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QImage()> draw_;
    QImage picture_;
};
