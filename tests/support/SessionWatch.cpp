/*
 * Keeps its own pictures of the overview and the edit box, redrawn only when the session sends a
 * signal, together with the state last announced. Check() compares these with the session's
 * present state and with fresh drawings of it, so a change the session made without the right
 * signal shows up as a difference. It returns the first difference as text, and an empty string
 * when there is none. The watch holds a reference to the session, so the session must still exist
 * at each Check().
 */
#include "SessionWatch.h"

#include "ViewOracle.h"
#include "editor/Views.h"
#include "fontdata/FontSet.h"

#include <QObject>

namespace {

std::string FirstDifference(const TBitmap32& got, const TBitmap32& want, int width, int height, const char* what)
{
    // Equal bitmaps need no closer look. Unequal ones count as different only when
    // CountShownDifferences finds something, and its first find goes into the text.
    if (got == want)
        return {};
    std::string first;
    if (CountShownDifferences(got, want, width, height, &first) == 0)
        return {};
    return std::string(what) + " pixel (" + first + ") differs from a fresh drawing of the session's state";
}

} // namespace

// The signals tell only of changes, so the set, view, modified mark and editing state must start
// from what the session holds now.
TSessionWatch::TSessionWatch(const TEditSession& session, const TBoxSizes& sizes)
    : session_(session), sizes_(sizes), overview_(sizes.OverviewWidth, sizes.OverviewHeight),
      editBox_(sizes.EditBoxWidth, sizes.EditBoxHeight), freshOverview_(overview_), freshEditBox_(editBox_),
      set_(session.ActiveFontSet()), italic_(session.ItalicMode()), modified_(session.Modified()),
      editing_(session.Editing())
{
    const TEditSession* s = &session;
    // What TMainForm::MakeCursor and MakeEditBox draw, on the signals the
    // window redraws them on.
    const auto drawOverview = [this] {
        const TEditSession& ed = session_;
        RenderOverview(ed.WorkStrip(), ed.CurPos(), ed.StripBackColor(), cursorStrip_, overview_,
                       sizes_.OverviewWidth, sizes_.OverviewHeight);
        overviewDrawn_ = true;
    };
    const auto drawEditBox = [this] {
        const TEditSession& ed = session_;
        RenderMarkedEditBox(ed.WorkStrip(), ed.CurPos(), ed.HoverX(), ed.HoverY(), ed.PenColor(),
                            ed.EditWindowMarks(), editBox_, sizes_.EditBoxWidth, sizes_.EditBoxHeight);
        // The pen colour is kept as drawn because no signal connected here stands for a pen
        // change. Check() draws with this colour, so picking a pen without a redraw is not
        // reported as a difference.
        shownPen_ = ed.PenColor();
        editBoxDrawn_ = true;
    };
    // The drawing lambdas are captured by copy, since the connection outlives these local
    // variables.
    connections_.push_back(QObject::connect(s, &TEditSession::PixelsChanged, [=, this](FontSet set) {
        // Pixels of the other set are not on the strip, so they call for no redraw.
        if (set != session_.ActiveFontSet())
            return;
        drawOverview();
        drawEditBox();
    }));
    connections_.push_back(QObject::connect(s, &TEditSession::ViewChanged, [=, this](FontSet set, bool italic) {
        set_ = set;
        italic_ = italic;
        drawOverview();
        drawEditBox();
    }));
    // The hover cell is drawn in the edit box alone, so the overview keeps its picture.
    connections_.push_back(QObject::connect(s, &TEditSession::HoverChanged, drawEditBox));
    // The announced numbers are only stored for Check(); the drawings take the position from the
    // session itself.
    connections_.push_back(QObject::connect(s, &TEditSession::PositionChanged, [=, this](int pos, int max) {
        position_ = pos;
        positionMax_ = max;
        drawOverview();
        drawEditBox();
    }));
    connections_.push_back(QObject::connect(s, &TEditSession::ModifiedChanged, [this](bool m) { modified_ = m; }));
    connections_.push_back(QObject::connect(s, &TEditSession::EditingChanged, [this](bool e) { editing_ = e; }));
}

TSessionWatch::~TSessionWatch()
{
    // The connected lambdas hold this, so they must be cut off before the watch is gone.
    for (const QMetaObject::Connection& c : connections_)
        QObject::disconnect(c);
}

std::string TSessionWatch::Check() const
{
    const TEditSession& ed = session_;
    auto same = [](long got, long want, const char* what) -> std::string {
        if (got == want)
            return {};
        return std::string(what) + " is " + std::to_string(got) + ", the session holds " + std::to_string(want);
    };
    std::string d;
    // Each comparison puts its result in d, and the || chain stops at the first text that is not
    // empty, so d still holds that one on return.
    if (!(d = same(long(set_), long(ed.ActiveFontSet()), "the set last announced")).empty()
        || !(d = same(italic_, ed.ItalicMode(), "the view last announced (italic)")).empty()
        || !(d = same(modified_, session_.Modified(), "the modified mark last announced")).empty()
        || !(d = same(editing_, session_.Editing(), "the editing state last announced")).empty())
        return d;
    // Up to here only the announced state could be compared; position and pictures mean something
    // once both views have been drawn.
    if (!overviewDrawn_ || !editBoxDrawn_)
        return {};  // no strip was built yet: nothing is shown

    // The strip's geometry and the edit window's range.
    const int width = FontSetLayout(ed.ActiveFontSet()).EditableWidth + (ed.ItalicMode() ? 1 : 0);
    if (!(d = same(ed.WorkStrip().Width(), width, "the strip's width for its set and view")).empty()
        || !(d = same(ed.WorkStrip().Height(), FontHeight, "the strip's height")).empty()
        || !(d = same(session_.CurPosMax(), width - EditColumns, "CurPosMax")).empty()
        || !(d = same(ed.StripBackColor(), FontSetLayout(ed.ActiveFontSet()).BackColor, "StripBackColor")).empty())
        return d;
    // Tested before the fresh drawings, so that they are made only for a position inside the
    // strip.
    if (ed.CurPos() < 0 || ed.CurPos() > session_.CurPosMax())
        return "CurPos " + std::to_string(ed.CurPos()) + " is outside 0 .. " + std::to_string(session_.CurPosMax());
    if (!(d = same(position_, ed.CurPos(), "the position last announced")).empty()
        || !(d = same(positionMax_, session_.CurPosMax(), "the position maximum last announced")).empty())
        return d;

    // The views, against a fresh drawing of the state.
    const TBoxSizes& z = sizes_;
    // Drawn into separate bitmaps, so the pictures kept from the signals stay as they were for the
    // next Check().
    RenderOverview(ed.WorkStrip(), ed.CurPos(), ed.StripBackColor(), freshCursorStrip_, freshOverview_, z.OverviewWidth,
                   z.OverviewHeight);
    // Everything but the pen colour is read from the session now, so a stale hover cell, mark or
    // pixel in the kept picture comes out here.
    RenderMarkedEditBox(ed.WorkStrip(), ed.CurPos(), ed.HoverX(), ed.HoverY(), shownPen_, ed.EditWindowMarks(),
                        freshEditBox_, z.EditBoxWidth, z.EditBoxHeight);
    if (!(d = FirstDifference(overview_, freshOverview_, z.OverviewWidth, z.OverviewHeight, "overview")).empty())
        return d;
    return FirstDifference(editBox_, freshEditBox_, z.EditBoxWidth, z.EditBoxHeight, "edit box");
}
