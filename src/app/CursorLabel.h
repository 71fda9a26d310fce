// The "Cursor Position: CxR" label under the edit box. Its caption changes
// at most once a pointer move, so every caption it has shown is kept as a
// finished picture of the whole label (background and text, at most 71 of
// them, a few KiB each) and a repaint is one image copy instead of laying
// out and drawing the text again. The label paints every pixel it covers,
// so nothing behind it is repainted with it.
//
// The pictures depend on the label's size, font, palette and enabled state;
// a change of any of them drops them all.
#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>

class TCursorLabel : public QLabel {
    Q_OBJECT
public:
    TCursorLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage RenderCaption() const;

    QHash<QString, QImage> captions_;
};
