// The Text Preview tool window: lines of text drawn in a font set with its
// glyph map, exactly as `quillfont render` draws them (RenderLines,
// MeasureLine), following the document live: each painted cell, undo and
// redo, a set switch, an import, a map edit. With no ROM open its controls
// are greyed out and it shows no lines; the typed text stays.
//
// The text, the scale and the width limit are kept in QSettings under
// "TextPreview/" for the next start.
#pragma once

#include "fontdata/FontSet.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TDocument;

// The rendered lines, shown one under the other at the picture's own
// pixels, each line's width in pixels to its right. A line wider than the
// limit has its width in red and a red line over its rows at the limit.
class TPreviewPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 4;        // around the lines, in widget pixels
    static constexpr int LimitMarkColor = 0xFF0000;

    explicit TPreviewPicture(QWidget* parent = nullptr);

    // `picture` holds the lines (RenderLines at `scale`), line k starting at
    // row k * `lineStep`; `widths` are the lines' widths at scale 1;
    // `limit` is the width limit at scale 1 (0: none).
    void SetLines(const QImage& picture, const std::vector<int>& widths, int lineStep, int scale, int limit);
    void Clear();

    // What is shown: the rendered picture and the lines' widths.
    const QImage& Picture() const { return picture_; }
    const std::vector<int>& LineWidths() const { return widths_; }
    // Where line k's rows are drawn in the widget. Lines are LineStep apart
    // in the picture and at least a text line apart here, so the widths fit.
    QRect LineRect(int k) const;
    // The widget column of the limit mark (the first pixel past the limit).
    int LimitX() const { return Margin + limit_ * scale_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Pitch() const;

    QImage picture_;
    std::vector<int> widths_;
    int lineStep_ = 0, scale_ = 1, limit_ = 0;
};

class TTextPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window of `parent`, which closes with it.
    TTextPreviewWindow(TDocument& document, QWidget* parent);

    // Shows the window for the set being edited, in the main window's view,
    // with the text field focused.
    void Open();

    TPreviewPicture* Picture() const { return picture_; }
    // Copies the lines at scale 1 to the clipboard as a picture.
    void CopyPicture();

private:
    void Refresh();
    void Remember();
    FontSet Set() const;

    TDocument& session_;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* set_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QSpinBox* limit_ = nullptr;
    QPushButton* copy_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* missing_ = nullptr;
    TPreviewPicture* picture_ = nullptr;
};
