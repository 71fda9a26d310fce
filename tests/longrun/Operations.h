// The editing operations that the session-level run (SessionRunDriver.h),
// the window run (WindowRunDriver.h) and the session fuzzer
// (fuzz/fuzz_session.cpp) make, in one table: each row says how its
// operands are drawn from a source of numbers (a seeded generator, or the
// fuzzer's input bytes), what it does to the editor (the edit-box tool and
// the document under it), to the model, and
// which of a hand's events on the window's controls make it. A new editing
// operation is one new row here; the drivers only group rows (a click is a
// move, a press and a release) and add their own commands (save, export,
// import, close and open), which each checks in its own way.
//
// Header-only; it needs QtCore for key names, never the widgets: the
// window's controls are reached through TWindowHand, which the window
// driver implements.
#pragma once

#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "support/EditModel.h"

#include <Qt>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

// Where operands come from.
class TOperandSource {
public:
    virtual ~TOperandSource() = default;
    // A number in lo .. hi. A byte source spends one byte for up to 256
    // values and two (low byte first) for more.
    virtual int Draw(int lo, int hi) = 0;
};

// An operation's operands; each row says which it uses.
struct TEditOperands {
    int Column = 0, Row = 0;  // an edit-box cell, column 0..9, row 0..6
    int Value = 0;            // a panel, a position, a number of columns, a set (0 Main, 1 Yellow), a view (1 italic)
    bool Primary = true;      // the button pressed
    bool Click = false;       // a release that is a click: the primary button let go inside the box
};

// What a hand's events on the window did for an operation.
enum class TWindowResult {
    Done,     // the window made the operation: the model is told
    Nothing,  // events that must change nothing (a key past the end of a list, a pointer already away)
    Cannot,   // the window has no events for it (a click without a press, the view already shown)
};

// The window's controls as a hand reaches them (WindowRunDriver.h).
class TWindowHand {
public:
    enum class TControl { Window, ScrollBar, Selector, ItalicBox };

    virtual ~TWindowHand() = default;
    virtual bool ButtonHeld() const = 0;
    virtual bool PointerOverBox() const = 0;
    virtual int ScrollValue() const = 0;
    virtual int ScrollMaximum() const = 0;
    virtual int SelectorIndex() const = 0;
    virtual bool ItalicTicked() const = 0;

    // The pointer to a point of the edit-box cell; with a button held, now
    // and then past the box's edge when the cell is on that edge.
    virtual void MoveToCell(int column, int row) = 0;
    // The pointer onto the overview or a palette panel.
    virtual void MoveAway() = 0;
    // Presses a button on the edit-box cell: where the pointer is when it
    // is over that cell, else after moving it there.
    virtual void PressCell(int column, int row, bool primary) = 0;
    // Lets go of the button held, where the pointer is.
    virtual void ReleaseBox() = 0;
    virtual void ClickPanel(int panel) = 0;
    virtual void ClickItalicBox() = 0;
    virtual void Key(TControl control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
};

struct TEditOperation {
    const char* Name;
    // How often each user draws it on its own: the session run's and the
    // window run's weights, and how many of the fuzzer's 32 operation byte
    // values name it (rows in table order, the fuzzer's commands after).
    int SessionWeight, WindowWeight, FuzzShare;
    TEditOperands (*Draw)(TOperandSource& source);
    void (*ToEditor)(TEditBoxTool& tool, const TEditOperands& o);
    void (*ToModel)(TEditModel& model, const TEditOperands& o);
    TWindowResult (*ThroughWindow)(TWindowHand& hand, const TEditOperands& o, TOperandSource& source);
    std::string (*Describe)(const TEditOperands& o);
};

namespace editops {

inline TEditOperands NoOperands(TOperandSource&)
{
    return {};
}

inline std::string NameOnly(const TEditOperands&)
{
    return {};
}

// One number for an edit-box cell: column v % 10, row v / 10.
inline TEditOperands DrawCell(TOperandSource& source)
{
    const int v = source.Draw(0, 69);
    TEditOperands o;
    o.Column = v % 10;
    o.Row = v / 10;
    return o;
}

inline std::string CellText(const TEditOperands& o)
{
    return "(" + std::to_string(o.Column) + "," + std::to_string(o.Row) + ")";
}

inline FontSet SetOf(int value)
{
    return value == 0 ? FontSet::Main : FontSet::Yellow;
}

// The scroll bar's keys from where it is to `position` (clamped): Home and
// End for the ends, Page Down and Page Up ten columns, Right and Left one.
inline TWindowResult ScrollKeys(TWindowHand& hand, int position, TOperandSource& source)
{
    const int max = hand.ScrollMaximum();
    if (position <= 0 && source.Draw(0, 1) == 0) {
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_Home);
        return TWindowResult::Done;
    }
    if (position >= max && source.Draw(0, 1) == 0) {
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_End);
        return TWindowResult::Done;
    }
    int diff = std::clamp(position, 0, max) - hand.ScrollValue();
    for (; diff >= 10; diff -= 10)
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_PageDown);
    for (; diff <= -10; diff += 10)
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_PageUp);
    for (; diff > 0; --diff)
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_Right);
    for (; diff < 0; ++diff)
        hand.Key(TWindowHand::TControl::ScrollBar, Qt::Key_Left);
    return TWindowResult::Done;
}

} // namespace editops

// The rows. The fuzzer's shares are its input format: values 0-3 press,
// 4-11 move, 12-13 click, 14-16 release, 17 leave, 18-19 scroll to, 20 pen,
// 21 select, 22 italic, 23-24 undo, 25 redo; 26-30 are its commands; 31
// scroll by.
inline const std::array<TEditOperation, 12> EditOperations = {{
    // A press paints the cell it lands on: the pointer may come straight
    // from elsewhere (a fast hand), so the cell is its own.
    {"press", 0, 0, 4, editops::DrawCell,
     [](TEditBoxTool& t, const TEditOperands& o) { t.PointerPress(o.Column, o.Row); },
     [](TEditModel& m, const TEditOperands& o) { m.PointerPress(o.Column, o.Row); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource&) {
         if (h.ButtonHeld())
             return TWindowResult::Cannot;
         h.PressCell(o.Column, o.Row, o.Primary);
         return TWindowResult::Done;
     },
     [](const TEditOperands& o) { return editops::CellText(o) + (o.Primary ? "" : " secondary"); }},
    {"move", 20, 24, 8, editops::DrawCell,
     [](TEditBoxTool& t, const TEditOperands& o) { t.PointerMove(o.Column, o.Row); },
     [](TEditModel& m, const TEditOperands& o) { m.PointerMove(o.Column, o.Row); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource&) {
         h.MoveToCell(o.Column, o.Row);
         return TWindowResult::Done;
     },
     editops::CellText},
    // A click without a press: the tool paints the hover cell; a window
    // makes a click only as a release.
    {"click", 0, 0, 2, editops::NoOperands,
     [](TEditBoxTool& t, const TEditOperands&) { t.PointerClick(); },
     [](TEditModel& m, const TEditOperands&) { m.PointerClick(); },
     [](TWindowHand&, const TEditOperands&, TOperandSource&) { return TWindowResult::Cannot; },
     editops::NameOnly},
    // Drawn, a release is no click; a driver that lets go of the primary
    // button inside the box says Click.
    {"release", 0, 0, 3, editops::NoOperands,
     [](TEditBoxTool& t, const TEditOperands& o) {
         if (o.Click)
             t.PointerClick();
         t.PointerRelease();
     },
     [](TEditModel& m, const TEditOperands& o) {
         if (o.Click)
             m.PointerClick();
         m.PointerRelease();
     },
     [](TWindowHand& h, const TEditOperands&, TOperandSource&) {
         if (!h.ButtonHeld())
             return TWindowResult::Cannot;
         h.ReleaseBox();
         return TWindowResult::Done;
     },
     [](const TEditOperands& o) { return std::string(o.Click ? "with a click" : ""); }},
    {"leave", 3, 5, 1, editops::NoOperands,
     [](TEditBoxTool& t, const TEditOperands&) { t.PointerLeave(); },
     [](TEditModel& m, const TEditOperands&) { m.PointerLeave(); },
     [](TWindowHand& h, const TEditOperands&, TOperandSource&) {
         if (h.ButtonHeld())
             return TWindowResult::Cannot;  // the box keeps the pointer while a button is held
         const bool wasOver = h.PointerOverBox();
         h.MoveAway();
         return wasOver ? TWindowResult::Done : TWindowResult::Nothing;
     },
     editops::NameOnly},
    // Any position from 16 before the start to past the end of the longest
    // strip; the document clamps it.
    {"scroll to", 7, 8, 2,
     [](TOperandSource& src) {
         TEditOperands o;
         o.Value = src.Draw(0, 511) - 16;
         return o;
     },
     [](TEditBoxTool& t, const TEditOperands& o) { t.Document().ScrollTo(o.Value); },
     [](TEditModel& m, const TEditOperands& o) { m.ScrollTo(o.Value); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource& src) { return editops::ScrollKeys(h, o.Value, src); },
     [](const TEditOperands& o) { return std::to_string(o.Value); }},
    // A palette panel, by a click on it or by its digit key (1-9, 0 for the
    // tenth); only the key while a button is held on the box.
    {"pen", 6, 11, 1,
     [](TOperandSource& src) {
         TEditOperands o;
         o.Value = src.Draw(0, 9);
         return o;
     },
     [](TEditBoxTool& t, const TEditOperands& o) { t.PickPen(o.Value); },
     [](TEditModel& m, const TEditOperands& o) { m.PickPen(o.Value); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource& src) {
         if (h.ButtonHeld() || src.Draw(0, 1) == 0)
             h.Key(TWindowHand::TControl::Window, Qt::Key(Qt::Key_0 + (o.Value + 1) % 10));
         else
             h.ClickPanel(o.Value);
         return TWindowResult::Done;
     },
     [](const TEditOperands& o) { return std::to_string(o.Value); }},
    // The selector's Down goes to Yellow, Up to Main; past the end of the
    // list the key selects nothing new.
    {"select", 4, 8, 1,
     [](TOperandSource& src) {
         TEditOperands o;
         o.Value = src.Draw(0, 1);
         return o;
     },
     [](TEditBoxTool& t, const TEditOperands& o) { t.Document().SelectFontSet(editops::SetOf(o.Value)); },
     [](TEditModel& m, const TEditOperands& o) { m.SelectSet(o.Value); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource&) {
         const bool same = h.SelectorIndex() == o.Value;
         h.Key(TWindowHand::TControl::Selector, o.Value == 1 ? Qt::Key_Down : Qt::Key_Up);
         return same ? TWindowResult::Nothing : TWindowResult::Done;
     },
     [](const TEditOperands& o) { return std::string(o.Value == 0 ? "Main" : "Yellow"); }},
    // The view. The window's box toggles; it cannot choose the view shown.
    {"italic", 4, 8, 1,
     [](TOperandSource& src) {
         TEditOperands o;
         o.Value = src.Draw(0, 1);
         return o;
     },
     [](TEditBoxTool& t, const TEditOperands& o) { t.Document().SetItalic(o.Value == 1); },
     [](TEditModel& m, const TEditOperands& o) { m.SetItalic(o.Value == 1); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource& src) {
         if (h.ItalicTicked() == (o.Value == 1))
             return TWindowResult::Cannot;
         if (h.ButtonHeld() || src.Draw(0, 1) == 0)
             h.Key(TWindowHand::TControl::ItalicBox, Qt::Key_Space);
         else
             h.ClickItalicBox();
         return TWindowResult::Done;
     },
     [](const TEditOperands& o) { return std::string(o.Value == 1 ? "on" : "off"); }},
    {"undo", 8, 12, 2, editops::NoOperands,
     [](TEditBoxTool& t, const TEditOperands&) { t.Document().Undo(); },
     [](TEditModel& m, const TEditOperands&) { m.Undo(); },
     [](TWindowHand& h, const TEditOperands&, TOperandSource&) {
         h.Key(TWindowHand::TControl::Window, Qt::Key_Z, Qt::ControlModifier);
         return TWindowResult::Done;
     },
     editops::NameOnly},
    // Redo has two shortcuts.
    {"redo", 5, 8, 1, editops::NoOperands,
     [](TEditBoxTool& t, const TEditOperands&) { t.Document().Redo(); },
     [](TEditModel& m, const TEditOperands&) { m.Redo(); },
     [](TWindowHand& h, const TEditOperands&, TOperandSource& src) {
         if (src.Draw(0, 1) == 0)
             h.Key(TWindowHand::TControl::Window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         else
             h.Key(TWindowHand::TControl::Window, Qt::Key_Y, Qt::ControlModifier);
         return TWindowResult::Done;
     },
     editops::NameOnly},
    {"scroll by", 3, 4, 1,
     [](TOperandSource& src) {
         TEditOperands o;
         o.Value = src.Draw(-128, 127);
         return o;
     },
     [](TEditBoxTool& t, const TEditOperands& o) { t.Document().ScrollBy(o.Value); },
     [](TEditModel& m, const TEditOperands& o) { m.ScrollTo(m.CurPos + o.Value); },
     [](TWindowHand& h, const TEditOperands& o, TOperandSource& src) {
         return editops::ScrollKeys(h, h.ScrollValue() + o.Value, src);
     },
     [](const TEditOperands& o) { return std::to_string(o.Value); }},
}};

// The rows the drivers name, to group them (a click is a move, a press and
// a release); in table order.
enum class TEditOpId : std::size_t { Press, Move, Click, Release, Leave, ScrollTo, Pen, Select, Italic, Undo, Redo, ScrollBy };
static_assert(std::size_t(TEditOpId::ScrollBy) + 1 == EditOperations.size());

inline const TEditOperation& EditOperation(TEditOpId id)
{
    return EditOperations[std::size_t(id)];
}

// The log's text of an operation: its name and operands.
inline std::string DescribeEdit(const TEditOperation& op, const TEditOperands& o)
{
    const std::string operands = op.Describe(o);
    return operands.empty() ? std::string(op.Name) : std::string(op.Name) + " " + operands;
}

// Draws a row by one of the weights (a pointer to member), or the first
// row when they are all 0.
inline const TEditOperation& DrawEditOperation(TOperandSource& source, int TEditOperation::*weight)
{
    int total = 0;
    for (const TEditOperation& op : EditOperations)
        total += op.*weight;
    int r = source.Draw(0, total - 1);
    for (const TEditOperation& op : EditOperations) {
        if (r < op.*weight)
            return op;
        r -= op.*weight;
    }
    return EditOperations[0];
}
