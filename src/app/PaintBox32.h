// A control that shows its own back buffer: whatever was last drawn into
// Buffer() is what the control shows, unchanged at every repaint, until the
// next drawing. Only the colour channels are shown; alpha is ignored.
//
// Mouse input is passed on as plain signals in the control's pixel
// coordinates. Click() is emitted for a press and release of the primary
// button whose release lies inside the control, just before MouseUp().
#pragma once

#include "gfx/Bitmap32.h"

#include <QWidget>

class TPaintBox32 : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox32(QWidget* parent = nullptr);

    // The back buffer, grown to at least the control's size.
    TBitmap32& Buffer();
    // Has the control show the buffer: it is repainted in the event loop's
    // next pass, together with whatever else changed in that pass (one
    // flush of the window for all of them; nothing while it is hidden).
    void Repaint();

signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void Click();
    void MouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TBitmap32 buffer_;
    bool primaryPressed_ = false;
};
