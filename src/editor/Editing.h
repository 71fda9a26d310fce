// The editing steps the session's operations are made of: building and
// applying the work strip of the active set and painting one cell.
#pragma once

#include "EditorState.h"
#include "Stroke.h"
#include "fontdata/RomImage.h"

// Builds WorkStrip for `set` in the current view and sets StripBackColor.
// The caller then sets the scroll range and CurPos and redraws.
void BuildStripFor(TEditorState& ed, const TFontData& fonts, FontSet set);

// Copies WorkStrip back into the bitmap of `set` (built for that set and the
// current view). Changes nothing else.
void ApplyStripTo(const TEditorState& ed, TFontData& fonts, FontSet set);

// Largest edit-window position for the strip as built.
int CurPosMax(const TEditorState& ed);

// Writes PenColor into the strip pixel under the hover cell, when there is
// one, and notes the change in `stroke` when given; returns whether a pixel
// was written. Sets FontModified either way.
bool PaintHoverCell(TEditorState& ed, TStroke* stroke = nullptr);
