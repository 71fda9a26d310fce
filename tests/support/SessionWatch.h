// Watches an editing session (a document and the edit-box tool over it) the
// way the window does, without a window: it keeps an overview picture and an
// edit-box picture drawn with the window's renderers and box sizes on the
// signals the window redraws on, and the values the other signals last gave
// to what the window shows (the selector, the Italic box, the scroll bar,
// the title's modified mark, the editing state). Check() compares all of
// that with what the document and the tool hold now, so a change that was
// not announced, or a signal with a wrong value, shows as a difference. The
// pen's preview is part of it: a new pen is announced while there is a
// hover cell to show it in.
#pragma once

#include "editor/Document.h"
#include "editor/EditBoxTool.h"
#include "gfx/Bitmap32.h"

#include <QMetaObject>

#include <string>
#include <vector>

class TSessionWatch {
public:
    // The boxes' sizes: the window's FontPaintBox and EditPaintBox by
    // default. Smaller ones make the same drawings with fewer pixels.
    struct TBoxSizes {
        int OverviewWidth = 500, OverviewHeight = 21;
        int EditBoxWidth = 500, EditBoxHeight = 300;
    };

    explicit TSessionWatch(const TEditBoxTool& tool) : TSessionWatch(tool, TBoxSizes{}) {}
    TSessionWatch(const TEditBoxTool& tool, const TBoxSizes& sizes);
    ~TSessionWatch();
    TSessionWatch(const TSessionWatch&) = delete;
    TSessionWatch& operator=(const TSessionWatch&) = delete;

    // Empty when everything agrees, else what differs first. The views are
    // compared once a strip has been drawn.
    std::string Check() const;

    // The pictures as the signals left them (their top-left box-sized part).
    const TBitmap32& Overview() const { return overview_; }
    const TBitmap32& EditBox() const { return editBox_; }

private:
    const TEditBoxTool& tool_;
    const TDocument& doc_;
    const TBoxSizes sizes_;
    std::vector<QMetaObject::Connection> connections_;

    TBitmap32 cursorStrip_, overview_, editBox_;
    mutable TBitmap32 freshCursorStrip_, freshOverview_, freshEditBox_;  // Check()'s drawings
    bool overviewDrawn_ = false, editBoxDrawn_ = false;

    FontSet set_;
    bool italic_;
    int position_ = 0, positionMax_ = 0;
    bool modified_ = false;
    bool editing_ = false;
};
