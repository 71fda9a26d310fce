#include "EditBoxTool.h"

#include "fontdata/Palette.h"

#include <algorithm>

TEditBoxTool::TEditBoxTool(TDocument& document, QObject* parent) : QObject(parent), doc_(document)
{
    // An open or a close starts without a pointer: the preview waits for
    // the pointer to move over the edit box again.
    connect(&doc_, &TDocument::EditingChanged, this, [this] {
        drawing_ = false;
        overviewDragging_ = false;
        keyStroke_ = false;
        SetHover(-1, -1);
    });
}

int TEditBoxTool::PenPanel() const
{
    for (std::size_t i = 0; i < Palette.size(); ++i)
        if (Palette[i].Color == pen_)
            return int(i);
    return -1;
}

void TEditBoxTool::PickPen(int panel)
{
    const TColor32 pen = Palette.at(std::size_t(panel)).Color;
    if (pen == pen_)
        return;
    pen_ = pen;
    if (HasHoverCell())
        emit HoverChanged();
}

void TEditBoxTool::SetHover(int column, int row)
{
    if (hoverX_ == column && hoverY_ == row)
        return;
    hoverX_ = column;
    hoverY_ = row;
    emit HoverChanged();
}

bool TEditBoxTool::PaintHover()
{
    return HasHoverCell() && doc_.Paint(hoverX_, hoverY_, pen_);
}

void TEditBoxTool::PointerPress(int column, int row)
{
    if (!doc_.Editing())
        return;
    drawing_ = true;
    doc_.BeginStroke();
    // The press paints the cell it lands on, as a move while drawing does,
    // so that a fast stroke keeps its first cell.
    PointerMove(column, row);
}

void TEditBoxTool::PointerMove(int column, int row)
{
    if (!drawing_) {
        SetHover(column, row);
        return;
    }
    // While drawing, a cell that takes the paint is announced once, as
    // changed pixels (a view redraws the hover cell with them); only a move
    // that paints nothing is announced as a hover change.
    const bool moved = hoverX_ != column || hoverY_ != row;
    hoverX_ = column;
    hoverY_ = row;
    if (!PaintHover() && moved)
        emit HoverChanged();
}

void TEditBoxTool::PointerClick()
{
    PaintHover();
}

void TEditBoxTool::PointerRelease()
{
    drawing_ = false;
    doc_.EndStroke();
}

void TEditBoxTool::PointerLeave()
{
    SetHover(-1, -1);
}

void TEditBoxTool::PlaceCursor(int column, int row)
{
    column = std::clamp(column, 0, EditColumns - 1);
    row = std::clamp(row, 0, FontHeight - 1);
    if (column == cursorX_ && row == cursorY_)
        return;
    cursorX_ = column;
    cursorY_ = row;
    emit CursorChanged();
}

void TEditBoxTool::KeyboardIn()
{
    if (HasHoverCell())
        PlaceCursor(hoverX_, hoverY_);
}

void TEditBoxTool::KeyboardOut()
{
    KeyStrokeEnd();
}

void TEditBoxTool::KeyMove(int dx, int dy, bool painting)
{
    if (!doc_.Editing())
        return;
    int column = cursorX_ + dx;
    if (column < 0 || column >= EditColumns) {
        doc_.ScrollBy(column < 0 ? -1 : 1);
        column = std::clamp(column, 0, EditColumns - 1);
    }
    PlaceCursor(column, cursorY_ + dy);
    if (!painting)
        return;
    if (!keyStroke_) {
        doc_.BeginStroke();
        keyStroke_ = true;
    }
    doc_.Paint(cursorX_, cursorY_, pen_);
}

void TEditBoxTool::KeyPaint()
{
    // Inside a Shift stroke the cell joins it; otherwise it is a step of its
    // own.
    if (doc_.Editing() && !drawing_)
        doc_.Paint(cursorX_, cursorY_, pen_);
}

void TEditBoxTool::KeyStrokeEnd()
{
    if (!keyStroke_)
        return;
    keyStroke_ = false;
    if (!drawing_)
        doc_.EndStroke();
}

void TEditBoxTool::OverviewPress(int column, bool primary)
{
    if (!primary)
        return;
    overviewDragging_ = true;
    overviewBase_ = doc_.CurPos();
    OverviewMove(column);
}

void TEditBoxTool::OverviewMove(int column)
{
    if (overviewDragging_)
        doc_.ScrollTo(overviewBase_ - CursorWindowX + column);
}

void TEditBoxTool::OverviewRelease(bool primary)
{
    if (primary)
        overviewDragging_ = false;
}
