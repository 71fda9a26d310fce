/*
 * Keeps two pictures and a few values up to date from the Qt signals of a document and its
 * edit-box tool alone, and compares them with the live state on request. The constructor connects
 * the signals to lambdas that redraw or store; Check() reads the document and the tool directly
 * and redraws into separate buffers. Both objects are held by reference, so they must be alive
 * whenever Check() runs.
 */
#include "SessionWatch.h"

#include "ViewOracle.h"
#include "editor/Views.h"
#include "fontdata/FontSet.h"

#include <QObject>

namespace {

// Whole-bitmap equality is the quick way out. Otherwise the colour channels inside width x height
// decide, so buffers that differ in alpha alone, or beyond the box, still agree and give an empty
// string.
std::string FirstDifference(const TBitmap32& got, const TBitmap32& want, int width, int height, const char* what)
{
    if (got == want)
        return {};
    std::string first;
    if (CountShownDifferences(got, want, width, height, &first) == 0)
        return {};
    return std::string(what) + " pixel (" + first + ") differs from a fresh drawing of the document's state";
}

} // namespace

// Members are initialised in the order the class declares them: doc_ has to precede set_, italic_,
// modified_ and editing_, which are read from it. They start with what the document holds now, so
// a session already under way agrees before its first signal.
TSessionWatch::TSessionWatch(const TEditBoxTool& tool, const TBoxSizes& sizes)
    : tool_(tool), doc_(tool.Document()), sizes_(sizes), overview_(sizes.OverviewWidth, sizes.OverviewHeight),
      editBox_(sizes.EditBoxWidth, sizes.EditBoxHeight), freshOverview_(overview_), freshEditBox_(editBox_),
      set_(doc_.ActiveFontSet()), italic_(doc_.ItalicMode()), modified_(doc_.Modified()), editing_(doc_.Editing())
{
    const TDocument* d = &doc_;
    // What TMainForm::MakeCursor and MakeEditBox draw, on the signals the
    // window redraws them on.
    const auto drawOverview = [this] {
        const TDocument& doc = doc_;
        RenderOverview(doc.WorkStrip(), doc.CurPos(), doc.StripBackColor(), cursorStrip_, overview_,
                       sizes_.OverviewWidth, sizes_.OverviewHeight);
        overviewDrawn_ = true;
    };
    const auto drawEditBox = [this] {
        const TDocument& doc = doc_;
        RenderMarkedEditBox(doc.WorkStrip(), doc.CurPos(), tool_.HoverX(), tool_.HoverY(), tool_.PenColor(),
                            doc.EditWindowMarks(), editBox_, sizes_.EditBoxWidth, sizes_.EditBoxHeight);
        editBoxDrawn_ = true;
    };
    // Edits to a set that is not on show leave both pictures alone. The slots copy the two drawing
    // lambdas, since those locals end with the constructor.
    connections_.push_back(QObject::connect(d, &TDocument::PixelsChanged, [=, this](FontSet set) {
        if (set != doc_.ActiveFontSet())
            return;
        drawOverview();
        drawEditBox();
    }));
    connections_.push_back(QObject::connect(d, &TDocument::ViewChanged, [=, this](FontSet set, bool italic) {
        set_ = set;
        italic_ = italic;
        drawOverview();
        drawEditBox();
    }));
    // The overview takes neither the hover cell nor the pen, so it needs no redrawing here.
    connections_.push_back(QObject::connect(&tool_, &TEditBoxTool::HoverChanged, drawEditBox));
    connections_.push_back(QObject::connect(d, &TDocument::PositionChanged, [=, this](int pos, int max) {
        position_ = pos;
        positionMax_ = max;
        drawOverview();
        drawEditBox();
    }));
    connections_.push_back(QObject::connect(d, &TDocument::ModifiedChanged, [this](bool m) { modified_ = m; }));
    connections_.push_back(QObject::connect(d, &TDocument::EditingChanged, [this](bool e) { editing_ = e; }));
}

TSessionWatch::~TSessionWatch()
{
    // The slots capture this and were connected without a receiver object, so Qt would go on
    // calling them after the watch is gone, and they would write into a destroyed object.
    for (const QMetaObject::Connection& c : connections_)
        QObject::disconnect(c);
}

std::string TSessionWatch::Check() const
{
    const TDocument& doc = doc_;
    auto same = [](long got, long want, const char* what) -> std::string {
        if (got == want)
            return {};
        return std::string(what) + " is " + std::to_string(got) + ", the document holds " + std::to_string(want);
    };
    std::string d;
    if (!(d = same(long(set_), long(doc.ActiveFontSet()), "the set last announced")).empty()
        || !(d = same(italic_, doc.ItalicMode(), "the view last announced (italic)")).empty()
        || !(d = same(modified_, doc.Modified(), "the modified mark last announced")).empty()
        || !(d = same(editing_, doc.Editing(), "the editing state last announced")).empty())
        return d;
    if (!overviewDrawn_ || !editBoxDrawn_)
        return {};  // no strip was built yet: nothing is shown

    // The strip's geometry and the edit window's range.
    const TBitmap32 strip = doc.WorkStrip();
    // The italic view is one column wider. For Main's 382 editable columns the strip is 382 or 383
    // wide, and with 10 edit columns CurPosMax is 372 or 373.
    const int width = FontSetLayout(doc.ActiveFontSet()).EditableWidth + (doc.ItalicMode() ? 1 : 0);
    if (!(d = same(strip.Width(), width, "the strip's width for its set and view")).empty()
        || !(d = same(strip.Height(), FontHeight, "the strip's height")).empty()
        || !(d = same(doc.CurPosMax(), width - EditColumns, "CurPosMax")).empty()
        || !(d = same(doc.StripBackColor(), FontSetLayout(doc.ActiveFontSet()).BackColor, "StripBackColor")).empty())
        return d;
    if (doc.CurPos() < 0 || doc.CurPos() > doc.CurPosMax())
        return "CurPos " + std::to_string(doc.CurPos()) + " is outside 0 .. " + std::to_string(doc.CurPosMax());
    // position_ and positionMax_ start at 0, not at the document's values, so once both boxes are
    // drawn the position must have been announced too.
    if (!(d = same(position_, doc.CurPos(), "the position last announced")).empty()
        || !(d = same(positionMax_, doc.CurPosMax(), "the position maximum last announced")).empty())
        return d;

    // The views, against a fresh drawing of the state.
    const TBoxSizes& z = sizes_;
    RenderOverview(strip, doc.CurPos(), doc.StripBackColor(), freshCursorStrip_, freshOverview_, z.OverviewWidth,
                   z.OverviewHeight);
    RenderMarkedEditBox(strip, doc.CurPos(), tool_.HoverX(), tool_.HoverY(), tool_.PenColor(), doc.EditWindowMarks(),
                        freshEditBox_, z.EditBoxWidth, z.EditBoxHeight);
    if (!(d = FirstDifference(overview_, freshOverview_, z.OverviewWidth, z.OverviewHeight, "overview")).empty())
        return d;
    return FirstDifference(editBox_, freshEditBox_, z.EditBoxWidth, z.EditBoxHeight, "edit box");
}
