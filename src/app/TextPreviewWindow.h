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
#include "text/LineColumns.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TDocument;

// The rendered lines, shown one under the other at the picture's own
// pixels, each line's width in pixels to its right. A line wider than the
// limit has its width in red and a red line over its rows at the limit.
//
// Each line is drawn into a picture of its own by the window's renderer,
// when it is shown: a line the scroll area does not show is drawn when it
// comes into view, and a change to a few lines redraws only those.
class TPreviewPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 4;        // around the lines, in widget pixels
    static constexpr int LimitMarkColor = 0xFF0000;

    // Line k's picture (RenderLine at the scale the lines were set with).
    using TRenderer = std::function<QImage(int k)>;

    explicit TPreviewPicture(QWidget* parent = nullptr);

    // The lines: `widths` are their widths at scale 1, one a line, `lineStep`
    // the rows from one line's top to the next at `scale`, `limit` the width
    // limit at scale 1 (0: none), `back` the colour around and between the
    // lines' pictures (the set's background). Every line is drawn anew.
    void SetLines(const std::vector<int>& widths, int lineStep, int scale, int limit, QColor back,
                  TRenderer render);
    void Clear();
    // Lines `lines` show something else now: those in view are drawn again
    // at the next frame, the others when they come into view. Frames are at
    // least FrameMs apart: the first change after a quiet spell is shown at
    // once, and the changes that follow within the frame (a stroke's moves)
    // are shown together at its end, so a stroke costs one drawing of a
    // line a frame however fast its cells come.
    static constexpr int FrameMs = 16;
    void Redraw(const std::vector<int>& lines);
    // Changes wait for the end of their frame to be shown.
    bool RedrawPending() const { return frame_.isActive(); }

    // What is shown: line k's picture as last drawn (null before it was
    // first drawn), the lines' widths, and how many line pictures were drawn
    // since the widget was made (for tests: a line redrawn counts one).
    const QImage& LinePicture(int k) const { return lines_[std::size_t(k)].Picture; }
    const std::vector<int>& LineWidths() const { return widths_; }
    long LinesDrawn() const { return drawn_; }
    // Where line k's rows are drawn in the widget. Lines are LineStep apart
    // in the picture and at least a text line apart here, so the widths fit.
    QRect LineRect(int k) const;
    // The widget column of the limit mark (the first pixel past the limit).
    int LimitX() const { return Margin + limit_ * scale_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TLine {
        QImage Picture;
        bool Stale = true;
    };
    int Pitch() const;
    // Asks Qt to paint what Redraw left stale (pending_), now.
    void ShowPending();
    // Draws line k when it is stale.
    void Draw(int k);
    // The lines whose rows meet `area` (widget pixels): first, one past last.
    std::pair<int, int> LinesIn(const QRect& area) const;

    std::vector<TLine> lines_;
    std::vector<int> widths_;
    TRenderer render_;
    QColor back_;
    int pictureWidth_ = 0;  // the widest line picture drawn or foreseen
    int lineStep_ = 0, scale_ = 1, limit_ = 0;
    int pitch_ = 1;  // widget rows from one line's top to the next
    long drawn_ = 0;
    QRegion pending_;          // stale lines in view not yet asked to be painted
    QTimer frame_;             // the end of the frame a change came in
    QElapsedTimer lastShown_;  // since the last change was shown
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

    // The list of characters the map lacks ("PreviewMissing").
    QListWidget* MissingList() const { return missing_; }

private:
    void Refresh();
    // The set's pixels changed in font columns first .. last.
    void RedrawColumns(int first, int last);
    void Remember();
    FontSet Set() const;

    TDocument& doc_;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* set_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QSpinBox* limit_ = nullptr;
    QPushButton* copy_ = nullptr;
    QLabel* notice_ = nullptr;
    QListWidget* missing_ = nullptr;
    QLabel* missingCaption_ = nullptr;
    TPreviewPicture* picture_ = nullptr;
    // The lines shown and the font columns each is drawn from.
    std::vector<std::u32string> lines_;
    std::vector<TLineColumns> columns_;
};
