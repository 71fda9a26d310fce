// A label that shows a picture drawn by code, drawn when the label is first
// painted rather than when it is made: the main window's start picture is
// only seen while no ROM is open, and a ROM named on the command line is
// opened before the window's first paint, so such a start never draws it
// (docs/performance.md has the figures).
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

private:
    std::function<QImage()> draw_;
    QImage picture_;
};
