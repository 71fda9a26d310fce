// A flat panel filled with one colour that reports a click (press and
// release of the primary button inside it). The chosen panel (the pen's
// colour) shows a frame inside its edge: 2 pixels of black, then 2 of
// white, which stand out against any colour.
#pragma once

#include "gfx/Bitmap32.h"

#include <QWidget>

class TColorPanel : public QWidget {
    Q_OBJECT
public:
    TColorPanel(TColor32 color, QWidget* parent = nullptr);
    TColor32 Color() const { return color_; }
    void SetChosen(bool chosen);
    bool Chosen() const { return chosen_; }
    static constexpr int FrameRingWidth = 2;  // each of the frame's two rings

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor32 color_;
    bool pressed_ = false;
    bool chosen_ = false;
};
