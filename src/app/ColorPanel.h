// A flat panel filled with one colour that reports a click (press and
// release of the primary button inside it).
#pragma once

#include "gfx/Bitmap32.h"

#include <QWidget>

class TColorPanel : public QWidget {
    Q_OBJECT
public:
    TColorPanel(TColor32 color, QWidget* parent = nullptr);
    TColor32 Color() const { return color_; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor32 color_;
    bool pressed_ = false;
};
