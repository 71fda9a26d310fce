// The editing session: the one object that owns a document (the ROM image
// and its two font sets), the editor's state over it (work strip, edit
// window, pen, hover cell) and the document's history, and that holds every
// editing rule: when the strip is applied back to its set, when it is
// rebuilt, the range of CurPos, what a stroke is and what one undo step is.
//
// A view (the main window, a tool window, a test) drives it with the
// operations a user performs, reads it through the const accessors and
// follows it through its signals, which say what changed in the document and
// the editor (the pixels of a set, the set and view, the edit window's
// position, the hover cell, the editing and modified states); each view
// decides for itself what to draw again. The session never calls a view.
// Every operation runs to its end or throws an EEditorError with the text
// for the user; a throw leaves the session as the operation found it, except
// where an operation says otherwise.
//
// The fonts' pixels: each set's bitmap in Fonts() holds the set as last
// applied; the work strip of the set being edited may hold painting that the
// set does not have yet (FontModified). CurrentPixels(set) answers "what are
// the set's pixels now" for every reader (export, patches, the text tools)
// with one set-sized copy.
#pragma once

#include "EditorState.h"
#include "Stroke.h"
#include "Views.h"
#include "exchange/Patch.h"
#include "fontdata/RomImage.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QUndoStack;
class TGlyphMaps;

class TEditSession : public QObject {
    Q_OBJECT
public:
    explicit TEditSession(QObject* parent = nullptr);
    ~TEditSession() override;

    const TFontData& Fonts() const { return fonts_; }
    // The path of the ROM file last opened (empty before the first open); it
    // stays after Close ROM. Files that belong to the ROM live beside it.
    const QString& RomPath() const { return romPath_; }

    // The editor's state, read-only. Strip coordinates: column 0 is the
    // strip's left edge (Work strip: font column 7 upright).
    const TBitmap32& WorkStrip() const { return editor_.WorkStrip; }
    int CurPos() const { return editor_.CurPos; }
    FontSet ActiveFontSet() const { return editor_.ActiveFontSet; }
    bool ItalicMode() const { return editor_.ItalicMode; }
    TColor32 StripBackColor() const { return editor_.StripBackColor; }
    TColor32 PenColor() const { return editor_.PenColor; }
    // The edit-box cell under the pointer (column 0..9, row 0..6), or -1, -1.
    int HoverX() const { return editor_.HoverX; }
    int HoverY() const { return editor_.HoverY; }
    bool HasHoverCell() const { return editor_.HasHoverCell(); }
    // The strip holds painting its set does not have yet.
    bool FontModified() const { return editor_.FontModified; }
    // A button is held since a press on the edit box.
    bool MouseDrawing() const { return editor_.MouseDrawing; }
    // Whether edit-window cell (column 0..9, row 0..6) holds a font pixel in
    // the view shown. The italic strip's margin cells hold none: a press,
    // drag or click on one changes nothing (no pixel, no step, no painting
    // flag) and a paste leaves them at the set's background.
    bool CellHoldsFontPixel(int column, int row) const;
    // What each edit-window cell shows besides its pixel: Margin for a cell
    // that holds no font pixel, Uncoded for a pixel whose colour has no code
    // (which a save refuses). All None before a strip is built.
    TEditWindowMarks EditWindowMarks() const;
    // The palette panel (0..9) whose colour the pen has; -1 before a panel
    // was chosen.
    int PenPanel() const;

    // The pixels of `set` as they are now: its bitmap, with the work strip's
    // painting applied when `set` is the set being edited. A copy of one set
    // (392 x 7 at most), never of the ROM image.
    TBitmap32 CurrentPixels(FontSet set) const;
    // A ROM is open and being edited (the window's editing state).
    bool Editing() const { return editing_; }
    // The document history: one command a step. The window may read it (its
    // clean state is "nothing to save"); only the session pushes to it.
    QUndoStack* History() const { return history_; }
    bool Modified() const;
    // The glyph maps of the document's two sets, loaded from beside the ROM
    // by every open; their edits have their own histories.
    TGlyphMaps& GlyphMaps() { return *glyphMaps_; }
    const TGlyphMaps& GlyphMaps() const { return *glyphMaps_; }

    // ---- ROM ------------------------------------------------------------
    // Opens a ROM image file: all or nothing. Loaded: the fonts are the
    // file's, the editor shows Main at column 0 in the current view, the
    // history is empty and the session is editing. WrongRom, or a throw:
    // nothing at all has changed. While editing, a ROM must be closed first:
    // nothing happens and the outcome is empty.
    // An open starts with no hover cell: the pen preview waits for the
    // pointer to move over the edit box.
    std::optional<TLoadOutcome> OpenRom(const QString& file);
    // After an open that met WrongRom: the file's name and what it holds,
    // for the refusal's second line ("foo.bin: 524288 bytes, serial
    // 41424344454647 ("ABCDEFG")", see DescribeUnrecognisedImage).
    const QString& RefusedRomDetails() const { return refusedRom_; }
    // Leaves the editing state. Nothing is applied, saved or cleared but the
    // history: the fonts, the strip with any unapplied painting, the
    // position, the set and the view stay as they are.
    void CloseRom();
    // Save ROM runs in two steps around its file dialog: the strip goes into
    // its set first, so that a cancelled save still holds it (BeginSave);
    // then both sets are encoded and the whole image is written (SaveRom).
    // FontModified keeps its value. A pixel that has no code stops the save
    // before anything is written (EUncodedPixel); when the pixel is in the
    // set being edited and the view shows it, the edit window is moved to
    // show it first.
    void BeginSave();
    void SaveRom(const QString& file);
    // Save Patch, after BeginSave and its dialog: encodes both sets with Save
    // ROM's rules and refusals and writes a patch from the ROM as opened to
    // the encoded image. The format is the file name's when its suffix
    // names one (.bps, .ips); otherwise `chosen`, whose suffix a name
    // without one gets. Returns the file written.
    QString SavePatch(const QString& file, TPatchFormat chosen);
    // The save dialog's name filters for a patch, BPS first, and the format
    // a chosen filter names (BPS for any other text).
    static QString PatchFilters();
    static TPatchFormat PatchFormatOfFilter(const QString& filter);
    // Save Patch Against runs in three steps around its two dialogs: after
    // BeginSave, the clean ROM the patch is to start from is read and
    // checked (ReadPatchBase: the same release as the open ROM, or an
    // EInputError that names the file and what it is, and nothing else
    // happens); after the patch's dialog, the patch is written as SavePatch
    // writes one (format, suffix, refusals), but from that clean image to
    // what Save ROM would write now (SavePatchAgainst). Returns the file
    // written.
    std::vector<std::uint8_t> ReadPatchBase(const QString& cleanRom) const;
    QString SavePatchAgainst(const std::vector<std::uint8_t>& base, const QString& file, TPatchFormat chosen);

    // ---- Pictures -------------------------------------------------------
    // Export BMP, once its file is chosen: the strip goes into its set, then
    // both sets are written as one picture.
    void ExportBmp(const QString& file);
    // Import BMP: reads the picture (a failure changes nothing), copies its
    // blocks into both sets and returns the editor to Main at column 0.
    // Painting not yet applied is dropped. One undo step. Returns the pixels
    // of both sets whose colours have no code (which a save refuses).
    std::vector<TUncodedPixel> ImportBmp(const QString& file);
    // What the last ImportBmp took of a picture that was not 392 x 14 (its
    // size, the columns and rows each set took: PictureUseText); empty
    // after a picture of exactly that size.
    const QString& ImportSizeNote() const { return importNote_; }

    // ---- Colours outside the palette ------------------------------------
    // Where Find Next took the editor.
    struct TFoundColour {
        enum class TWhere {
            Shown,           // the set and the edit window show the pixel
            ColumnNotShown,  // a font column the editor never shows
            NotInView,       // a column the other view (upright / italic) shows
            NoneLeft,        // no pixel of the document lacks a code
        };
        TWhere Where = TWhere::NoneLeft;
        TUncodedPixel Pixel{};  // all but NoneLeft
    };
    // Find Next Colour Outside the Palette: the next pixel whose colour has
    // no code after the one found last (the first at the start, and after
    // an open), in the order a save meets them (Main, then Yellow; rows top
    // first, each left to right), over the pixels as they are now (the
    // strip's painting included), wrapping past the end. A pixel the view
    // holds is shown: the set switches as the user's own switch would and
    // the edit window moves as a save's refusal moves it (only when the
    // pixel is not in it already). A pixel it does not hold moves nothing.
    TFoundColour FindNextUncoded();
    // Replace Colours Outside the Palette: every pixel of both sets whose
    // colour has no code, the strip's unapplied painting included, takes
    // its nearest palette colour (NearestPaletteEntry). One undo step, a
    // whole-document step like an import's. Returns how many pixels of the
    // document changed; 0 changes nothing.
    int ReplaceUncodedColours();

    // ---- Clipboard ------------------------------------------------------
    // The pixels of the edit window (10 x 7) and of the whole strip, as the
    // strip holds them in the view shown: colour and alpha, no preview.
    TBitmap32 CopyEditWindow() const;
    TBitmap32 CopyStrip() const;
    // Pastes `picture` with its top-left pixel on the edit window's top-left
    // cell; what lies past the strip's right edge or below row 6 is cut off.
    // Pixels go in unchanged. One undo step; marks the strip modified.
    // A picture over MaxPasteSide pixels a side changes nothing: false.
    static constexpr int MaxPasteSide = 4096;
    bool Paste(const TBitmap32& picture);
    // Paste of a picture as the clipboard holds it: its size is checked
    // before any copy of its pixels is made. Outside the editing state
    // nothing happens.
    enum class TPasteOutcome { Pasted, NotEditing, NoPicture, TooLarge };
    TPasteOutcome PasteImage(const QImage& picture);

    // ---- Editing --------------------------------------------------------
    // The font-set selector chose `set`: the strip goes into the set being
    // left only when it holds painting, and the new set opens at column 0.
    void SelectFontSet(FontSet set);
    // The Italic box was set to `italic`: the strip goes into its set, always,
    // and is rebuilt in the new view; the edit window keeps its column as far
    // as the new strip allows.
    void SetItalic(bool italic);
    // Moves the edit window; clamped into 0 .. CurPosMax.
    void ScrollTo(int curPos);
    void ScrollBy(int columns);
    int CurPosMax() const;
    // A press (or drag) on the strip overview at overview column 0..166:
    // the strip column drawn there becomes the edit window's leftmost one.
    // Only the primary button drags. A drag keeps the picture of the press:
    // each move picks the column the overview showed there when the button
    // went down; moves without a drag change nothing.
    void OverviewPress(int column, bool primary = true);
    void OverviewMove(int column);
    void OverviewRelease(bool primary = true);
    // A palette panel (0..9) was chosen: the pen takes its colour. Nothing
    // is redrawn.
    void PickPen(int panel);

    // The pointer over the edit box, in cells (column 0..9, row 0..6). A
    // press of any button starts a stroke; moves paint while it lasts; a
    // click (a primary press and release inside the box) paints the hover
    // cell; the release ends the stroke, which becomes one undo step when it
    // changed a pixel.
    void PointerPress();
    void PointerMove(int column, int row);
    void PointerClick();
    void PointerRelease();
    void PointerLeave();

    // Undo and redo whole steps. Each returns the editor to what it showed
    // before (undo) or after (redo) the step: its set, view, edit-window
    // position and pixels. Nothing happens while a stroke is being painted.
    void Undo();
    void Redo();

    // ---- The steps the other operations are made of ---------------------
    // Builds WorkStrip for `set` in the current view with the edit window at
    // `curPos` (clamped) and clears FontModified.
    void InitEditor(FontSet set, int curPos);
    // Copies WorkStrip back into the bitmap of `set`, which must be the set
    // and view it was built for.
    void ApplyChanges(FontSet set);
    // Paints the hover cell with the pen, when there is one, and marks the
    // strip modified.
    void DrawPoint();

signals:
    // The current pixels of `set` (CurrentPixels) changed, or the strip that
    // shows them did: painting, a paste, an undo or redo, an import, an open,
    // painting dropped by a rebuild.
    void PixelsChanged(FontSet set);
    // The work strip was built anew for `set` in the `italic` view: an open,
    // a set switch, an Italic toggle, an import, a step undone or redone in
    // another scene.
    void ViewChanged(FontSet set, bool italic);
    // The edit window's position or its largest position changed.
    void PositionChanged(int curPos, int curPosMax);
    // The hover cell changed (the pen preview moves with it). While
    // drawing, a move onto a cell it paints is announced by PixelsChanged
    // alone, so that a view draws once.
    void HoverChanged();
    void EditingChanged(bool editing);
    // The document differs, or no longer differs, from what was last opened
    // or saved.
    void ModifiedChanged(bool modified);

private:
    friend class TStrokeStep;
    friend class TImportStep;

    void EndStroke();
    // DrawPoint: true when the hover cell took a new colour (announced).
    bool PaintHover();
    // Announces the position when it or its range differs from the last
    // announcement.
    void AnnouncePosition();
    void SetHover(int column, int row);
    // Shows `set` in `italic` view at `curPos`, applying and rebuilding the
    // strip as a user's own switch would.
    void GoTo(FontSet set, bool italic, int curPos);
    void SetScene(FontSet set, bool italic);
    // Moves the edit window to show a font pixel of the set being edited,
    // when the view holds it.
    void ShowFontPixel(FontSet set, int column, int row);
    // Runs an encoding step; a refused pixel is shown before the refusal
    // goes on to the caller.
    template <class Step>
    void Encoding(Step step);

    // An open's fresh start: no hover cell and no colour found yet.
    void ForgetPointerAndSearch();
    // The file name a patch is written to and its format, by SavePatch's
    // rules.
    static QString PatchTarget(const QString& file, TPatchFormat chosen, TPatchFormat& format);

    TFontData fonts_;
    QString romPath_;
    QString refusedRom_;   // RefusedRomDetails
    QString importNote_;   // ImportSizeNote
    std::optional<TUncodedPixel> lastFound_;  // the pixel Find Next found last
    TEditorState editor_;
    bool editing_ = false;
    // The strip may hold pixels its set does not have: painted, pasted or
    // put back by a step since the strip was last built or applied. Unlike
    // FontModified, an apply clears it.
    bool unapplied_ = false;
    QUndoStack* history_ = nullptr;
    TGlyphMaps* glyphMaps_ = nullptr;  // a child object
    std::optional<TStroke> stroke_;  // the stroke being painted
    int strokeStartPos_ = 0;         // CurPos at the stroke's press
    int overviewBase_ = 0;           // CurPos at the overview's press
    bool overviewDragging_ = false;  // the primary button went down on the overview
    int shownPos_ = -1, shownPosMax_ = -1;  // the position last announced
};
