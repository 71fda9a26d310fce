// The pointer tool of the editor's two boxes: it turns pointer events over
// the edit box into the document's painting commands and pointer events
// over the strip overview into moves of the edit window. It holds what only
// the pointer has: the hover cell, the pen, whether a button is held, and
// the overview's drag. Widget-free; a view forwards its events in cells (the
// edit box) or overview columns and follows HoverChanged to draw the pen's
// preview.
#pragma once

#include "Document.h"

#include <QObject>

class TEditBoxTool : public QObject {
    Q_OBJECT
public:
    explicit TEditBoxTool(TDocument& document, QObject* parent = nullptr);

    TDocument& Document() const { return doc_; }

    // The edit-box cell under the pointer (column 0..9, row 0..6), or -1, -1.
    int HoverX() const { return hoverX_; }
    int HoverY() const { return hoverY_; }
    bool HasHoverCell() const { return hoverX_ != -1 && hoverY_ != -1; }
    TColor32 PenColor() const { return pen_; }
    // The palette panel (0..9) whose colour the pen has; -1 before a panel
    // was chosen.
    int PenPanel() const;
    // A button is held since a press on the edit box.
    bool Drawing() const { return drawing_; }

    // A palette panel (0..9) was chosen: the pen takes its colour, and the
    // preview under the pointer shows it at once (HoverChanged).
    void PickPen(int panel);

    // The pointer over the edit box, in cells. A press of any button paints
    // the cell under the pointer and opens a stroke; moves paint each cell
    // entered while it lasts; a click paints the hover cell; the release
    // closes the stroke, which is one step of the document's history.
    void PointerPress(int column, int row);
    void PointerMove(int column, int row);
    void PointerClick();
    void PointerRelease();
    void PointerLeave();

    // ---- The keyboard ---------------------------------------------------
    // The cell cursor (column 0..9, row 0..6), which the keyboard moves and
    // paints while the edit box has it.
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }
    // Puts the cursor on a cell (clamped into the box).
    void PlaceCursor(int column, int row);
    // The edit box took the keyboard: the cursor starts on the cell under
    // the pointer, when there is one, else where it was.
    void KeyboardIn();
    // The keyboard left the box: a key stroke ends.
    void KeyboardOut();
    // An arrow key: the cursor moves by (dx, dy); at the box's left or right
    // edge a move further out moves the edit window one column instead.
    // With `painting` (Shift held) the cell the cursor is on afterwards is
    // painted, and every such key until KeyStrokeEnd (Shift released) is one
    // stroke.
    void KeyMove(int dx, int dy, bool painting);
    // Space or Enter: paints the cursor's cell with the pen, one step.
    void KeyPaint();
    void KeyStrokeEnd();

    // A press (or drag) on the strip overview at overview column 0..166:
    // the strip column drawn there becomes the edit window's leftmost one.
    // Only the primary button drags; a drag keeps the picture of the press.
    void OverviewPress(int column, bool primary = true);
    void OverviewMove(int column);
    void OverviewRelease(bool primary = true);

signals:
    // The hover cell or the pen changed (the preview moves or recolours).
    // While drawing, a move onto a cell it paints is announced by the
    // document's PixelsChanged alone, so that a view draws once.
    void HoverChanged();
    // The cell cursor moved.
    void CursorChanged();

private:
    void SetHover(int column, int row);
    // Paints the hover cell with the pen; true when a pixel changed.
    bool PaintHover();

    TDocument& doc_;
    int hoverX_ = -1, hoverY_ = -1;
    TColor32 pen_ = 0;
    bool drawing_ = false;
    bool overviewDragging_ = false;
    int overviewBase_ = 0;  // CurPos at the overview's press
    int cursorX_ = 0, cursorY_ = 0;
    bool keyStroke_ = false;  // Shift is held since a painting key
};
