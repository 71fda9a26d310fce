// A label that shows a picture drawn by code, drawn when the label is first
// painted rather than when it is made, and let go when the label is hidden
// (it is drawn again when next painted). The main window's start picture is
// only seen while no ROM is open: started with a ROM, the window opens it
// before its first paint and never draws the picture, and once a ROM is
// open the picture's 850 KiB are not kept.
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


protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<QImage()> draw_;
    QImage picture_;
};
