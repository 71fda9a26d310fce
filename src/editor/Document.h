// The document: the ROM image with both font sets' pixels and the glyph map
// of each set, one history of every change to them, and every editing rule.
//
// Pixels live in one place: each set's bitmap (font columns, Fonts()). The
// work strip the views show is built from it for the set and view being
// edited (WorkStrip()); painting and pasting write through the mapping from
// strip cells to font columns (the italic bands, WorkStrip.h), so no view
// holds pixels of its own and every reader sees the pixels as they are now.
//
// Every change is a command on one QUndoStack whose redo() makes it and whose
// undo() reverses it: a stroke (one command that grows while it is painted),
// a paste, an import, a colour replacement, and every map edit. A command
// of the pixels carries the scene it was made in (set, view, edit-window
// position), which undo and redo bring back; a map edit keeps the scene. The clean state of the stack is "nothing
// to save": Save ROM writes the ROM and the maps and marks it clean.
//
// The scene (the set and view being edited and the edit window's position)
// belongs to the document because its commands bring it back; the pointer,
// hover cell, drag and pen belong to the edit-box tool (EditBoxTool.h).
// Views follow the signals, which name what changed; the document never
// calls a view. An operation runs to its end or throws an EEditorError with
// the text for the user, and a throw leaves the document as it found it
// except where an operation says otherwise. Outside the editing state (no
// ROM open, or after Close ROM) no operation takes a step.
#pragma once

#include "EditorState.h"
#include "Views.h"
#include "exchange/Patch.h"
#include "fontdata/RomImage.h"
#include "text/GlyphEdit.h"
#include "text/GlyphMap.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QUndoStack;

// Where the document stands: the set and view being edited and the edit
// window's leftmost strip column.
struct TScene {
    FontSet Set = FontSet::Main;
    bool Italic = true;
    int CurPos = 0;
};

class TDocument : public QObject {
    Q_OBJECT
public:
    explicit TDocument(QObject* parent = nullptr);
    ~TDocument() override;

    const TFontData& Fonts() const { return fonts_; }
    // The pixels of `set` as they are now (FontSetLayout(set).Width x 7).
    const TBitmap32& Pixels(FontSet set) const { return fonts_.FontBitmap(set); }
    // The document's file: the ROM opened, or the name it was last saved
    // under (empty before the first open). It stays after Close ROM. The
    // glyph maps are read from and written beside it.
    const QString& RomPath() const { return romPath_; }

    // ---- The scene ------------------------------------------------------
    FontSet ActiveFontSet() const { return scene_.Set; }
    bool ItalicMode() const { return scene_.Italic; }
    int CurPos() const { return scene_.CurPos; }
    const TScene& Scene() const { return scene_; }
    TColor32 StripBackColor() const { return FontSetLayout(scene_.Set).BackColor; }
    // The strip of the set being edited in the view shown, built from its
    // pixels (column 0 is the strip's left edge: font column 7 upright).
    // Empty before the first open.
    TBitmap32 WorkStrip() const;
    int CurPosMax() const;
    // Whether edit-window cell (column 0..9, row 0..6) holds a font pixel in
    // the view shown. The italic strip's margin cells hold none and take no
    // paint or paste.
    bool CellHoldsFontPixel(int column, int row) const;
    // The font column that edit-window cell (column, row) shows, or -1 for
    // a margin cell.
    int FontColumnOfCell(int column, int row) const;
    // What each edit-window cell shows besides its pixel: Margin for a cell
    // that holds no font pixel, Uncoded for a pixel whose colour has no code
    // (which a save refuses). All None before a ROM was opened.
    TEditWindowMarks EditWindowMarks() const;

    // A ROM is open and being edited (the window's editing state).
    bool Editing() const { return editing_; }
    // The history: one command a step. Views may read it (texts, clean
    // state); only the document pushes to it.
    QUndoStack* History() const { return history_; }
    // The fonts or the maps differ from what was last opened or saved.
    bool Modified() const;

    // ---- Glyph maps -----------------------------------------------------
    // The set's map, or nullptr when it has none.
    const TGlyphMap* Map(FontSet set) const;
    // A map beside the ROM that the open could not read: its file and why
    // ("FILE:LINE: what is wrong"); empty when there is none. The set then
    // has no map, and a save leaves that file as it is unless the user
    // chooses to replace it (MapsReplacingUnreadFiles).
    struct TUnreadMap {
        QString File;
        QString Reason;
    };
    const std::optional<TUnreadMap>& UnreadMap(FontSet set) const { return unread_[std::size_t(set)]; }
    // Map edits: one step each, named in the history ("Add Glyph 'é'").
    // A refused edit throws EInputError with the reason and changes nothing.
    // Replaces the set's whole map (a detection, a map loaded from a file);
    // the map must be for `set`. `what` names the step ("Detect Glyphs").
    void SetMap(FontSet set, const TGlyphMap& map, const QString& what);
    // Reads a map file and makes it the set's map, as one step.
    void LoadMap(FontSet set, const QString& file);
    // Adds or replaces the glyph; a set without a map gets an empty one
    // first. `replacedId` names the glyph being edited when the edit changes
    // its character: that glyph goes, and the new id must not be another
    // glyph's.
    void SetGlyph(FontSet set, const TGlyph& glyph, std::optional<char32_t> replacedId = std::nullopt);
    void RemoveGlyph(FontSet set, char32_t id);
    // Writes a copy of the set's map and its page picture to `path`; the
    // document and its file stay as they are.
    void SaveMapCopy(FontSet set, const QString& path) const;

    // ---- ROM ------------------------------------------------------------
    // Opens a ROM image file: all or nothing. Loaded: the fonts are the
    // file's, the maps beside it are read (one that cannot be read leaves
    // its set without a map, see UnreadMap), the editor shows Main at
    // column 0 in the current view, the history is empty and the document
    // is editing. WrongRom, or a throw: nothing at all has changed. While
    // editing, a ROM must be closed first: nothing happens, empty outcome.
    std::optional<TLoadOutcome> OpenRom(const QString& file);
    // After an open that met WrongRom: the file's name and what it holds.
    const QString& RefusedRomDetails() const { return refusedRom_; }
    // Leaves the editing state; the history is cleared. The pixels, maps and
    // scene stay as they are for what still shows them.
    void CloseRom();
    // The sets whose map a save to `romFile` would write over a map file the
    // open could not read (the user has made a map for that set since).
    std::vector<FontSet> MapsReplacingUnreadFiles(const QString& romFile) const;
    // Save ROM: both sets are encoded and the whole image is written, then
    // the map of each set that has one beside it (DefaultGlyphMapPath), each
    // through a temporary file, except the sets in `keep`, whose map file
    // is left as it is. A pixel that has no code stops the save before
    // anything is written (EUncodedPixel); when the pixel is in the set being
    // edited and the view shows it, the edit window moves to show it first.
    // Once the ROM is written, `file` is the document's file; once every
    // file is written the document is saved (not Modified).
    void SaveRom(const QString& file, const std::vector<FontSet>& keep = {});
    // Save Patch: encodes both sets with Save ROM's rules and refusals and
    // writes a patch from the ROM as opened to the encoded image in
    // `format`, to `file` as given.
    void SavePatch(const QString& file, TPatchFormat format);
    // Save Patch Against: the clean ROM the patch starts from is read and
    // checked first (the same release as the open ROM, or an EInputError
    // that names the file and what it is); then SavePatchAgainst writes a
    // patch from that image to what Save ROM would write now.
    std::vector<std::uint8_t> ReadPatchBase(const QString& cleanRom) const;
    void SavePatchAgainst(const std::vector<std::uint8_t>& base, const QString& file, TPatchFormat format);

    // ---- Pictures -------------------------------------------------------
    // Export BMP: both sets as one picture.
    void ExportBmp(const QString& file) const;
    // Import BMP: reads the picture (a failure changes nothing), copies its
    // blocks into both sets and returns the editor to Main at column 0. One
    // step. Returns the pixels of both sets whose colours have no code.
    std::vector<TUncodedPixel> ImportBmp(const QString& file);
    // What the last ImportBmp took of a picture that was not 392 x 14;
    // empty after a picture of exactly that size.
    const QString& ImportSizeNote() const { return importNote_; }

    // ---- Colours outside the palette ------------------------------------
    struct TFoundColor {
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
    // no code after the one found last (the first after an open), Main then
    // Yellow, rows top first, each left to right, wrapping past the end. A
    // pixel the view holds is shown (the set switches and the edit window
    // moves only when the pixel is not in it already); one it does not hold
    // moves nothing.
    TFoundColor FindNextUncoded();
    // Replace Colours Outside the Palette: every such pixel of both sets
    // takes its nearest palette colour. One step; returns how many pixels
    // changed (0 changes nothing).
    int ReplaceUncodedColors();

    // ---- Clipboard ------------------------------------------------------
    // The pixels of the edit window (10 x 7) and of the whole strip as the
    // view shows them: colour and alpha, no preview. The italic view's margin
    // cells have alpha 0 (their colour kept).
    TBitmap32 CopyEditWindow() const;
    TBitmap32 CopyStrip() const;
    // Pastes `picture` with its top-left pixel on the edit window's top-left
    // cell; what lies past the strip's right edge or below row 6 is cut off,
    // margin cells keep what they have, and so does every cell under a
    // pixel of alpha 0. One step. A picture over
    // MaxPasteSide pixels a side changes nothing: false.
    static constexpr int MaxPasteSide = 4096;
    bool Paste(const TBitmap32& picture);
    // Paste of a picture as the clipboard holds it: its size is checked
    // before any copy of its pixels is made.
    enum class TPasteOutcome { Pasted, NotEditing, NoPicture, TooLarge };
    TPasteOutcome PasteImage(const QImage& picture);

    // ---- Letters ----------------------------------------------------------
    // Edits of whole glyphs at a font column of a set (counted from 0, as
    // GlyphEdit.h counts), each one step of the history, by the rules of
    // text/GlyphEdit.h. A refusal throws EInputError with that text and
    // changes nothing. Nothing happens before a ROM is open.
    //
    // Insert Column / Delete Column at `column` of the set being edited:
    // the pixels and the set's map change together, as one step ("Insert
    // Column", "Delete Column") that carries the scene. Returns what was
    // done (its message names a glyph the map lost); a Delete that changes
    // nothing (a background last column, no glyph moved) is no step.
    TColumnEditResult InsertColumn(int column);
    TColumnEditResult DeleteColumn(int column);
    // The run of columns Map the Glyph would take at `column` of `set`
    // (MapGlyphAt's refusals of the column: not editable, empty).
    TColumnRun MapGlyphRun(FontSet set, int column) const;
    // What mapping the run at `column` to `character` would do (MapGlyphAt).
    TMapGlyphPlan PlanMapGlyph(FontSet set, int column, char32_t character) const;
    // Maps the run at `column` to `character` as one map step, "Map Glyph
    // 'é'", replacing what the plan names; a set without a map gets one.
    void MapGlyph(FontSet set, int column, char32_t character);
    // Detect (DetectGlyphMap) over the set's pixels as one step, "Detect
    // Glyphs": the map found replaces the set's map and keeps its line
    // height. Refusals as DetectGlyphMap's, and then nothing changes.
    TDetectResult DetectGlyphs(FontSet set, const std::u32string& characters, TDetectOptions options);
    // Detect of only what is not mapped (DetectUnmapped): the glyphs found
    // are appended to the set's map as one step, "Detect Glyphs".
    TDetectUnmappedResult DetectUnmappedGlyphs(FontSet set, const std::u32string& characters,
                                               const TDetectOptions& options);
    // Kerning edits, one map step each, "Edit Kerning". SetKerningPair sets
    // the pair's amount (0 removes it); with `replaced`, the edit changes
    // that pair's characters: it goes, and the new pair must not be another
    // pair of the map. A set without a map gets one.
    void SetKerningPair(FontSet set, char32_t first, char32_t second, int amount,
                        std::optional<TGlyphMap::TPair> replaced = std::nullopt);
    void RemoveKerningPair(FontSet set, char32_t first, char32_t second);
    // Copy Glyph: the columns GlyphColumnsAt names at `column` of the set
    // being edited (its mapped glyph, else the ink run there) as a picture
    // of their width x 7, upright, exact colours. A column with neither is
    // refused ("Column 213 is empty.").
    TBitmap32 CopyGlyph(int column) const;
    // Paste at Pointer: `picture` with its top-left pixel on font column
    // `column` (editable) of row 0 of the set being edited, in upright font
    // columns whatever the view; what lies past the last editable column or
    // below row 6 is cut off, and a cell under a pixel of alpha 0 keeps what
    // it has. One step, "Paste". The size check comes first, as for Paste.
    TPasteOutcome PasteImageAt(const QImage& picture, int column);
    bool PasteAt(const TBitmap32& picture, int column);
    // Go to Column: the edit window moves so that font column `column` of
    // the set being edited is at its left edge: upright its strip column,
    // italic the strip column of its top row; clamped into 0 .. CurPosMax.
    void ScrollToFontColumn(int column);

    // ---- The scene ------------------------------------------------------
    // The font-set selector chose `set`: it opens at column 0.
    void SelectFontSet(FontSet set);
    // The Italic box: the edit window keeps its column as far as the new
    // strip allows.
    void SetItalic(bool italic);
    // Moves the edit window; clamped into 0 .. CurPosMax.
    void ScrollTo(int curPos);
    void ScrollBy(int columns);

    // ---- Painting -------------------------------------------------------
    // A stroke: the cells painted between BeginStroke and EndStroke are one
    // step, which grows with each cell that takes a new colour. Paint
    // writes `color` into the font pixel that edit-window cell (column,
    // row) shows; a margin cell, or a cell that has the colour already,
    // changes nothing. Outside a stroke each Paint that changes a pixel is a
    // step of its own. Returns whether a pixel changed.
    void BeginStroke();
    bool Paint(int column, int row, TColor32 color);
    void EndStroke();
    bool StrokeOpen() const { return strokeOpen_; }

    // Undo and redo whole steps; each brings back the scene of the step
    // first. Nothing happens while a stroke is open or no ROM is open.
    void Undo();
    void Redo();

signals:
    // The pixels of `set` changed: painting, a paste, an undo or redo, an
    // import, an open. No pixel outside font columns `firstColumn` ..
    // `lastColumn` (of the set's bitmap, both included) changed; a step that
    // does not say which columns it changed names them all (the defaults).
    void PixelsChanged(FontSet set, int firstColumn = 0, int lastColumn = std::numeric_limits<int>::max());
    // The strip is now shown for `set` in the `italic` view: an open, a set
    // switch, an Italic toggle, an import, a step undone or redone in
    // another scene.
    void ViewChanged(FontSet set, bool italic);
    // The edit window's position or its largest position changed.
    void PositionChanged(int curPos, int curPosMax);
    void EditingChanged(bool editing);
    // The document differs, or no longer differs, from what was last opened
    // or saved.
    void ModifiedChanged(bool modified);
    // The set's map changed: an open, an edit, an undo or redo.
    void MapChanged(FontSet set);
    // The document's file changed: an open, a save under a new name.
    void FileChanged(const QString& file);
    // Save ROM wrote the ROM to `file`: the file now holds RomImage() of
    // Fonts() in its layout (the maps are written after it).
    void RomWritten(const QString& file);

private:
    friend class TPaintCommand;
    friend class TSetsCommand;
    friend class TMapCommand;
    friend class TColumnsCommand;
    friend class TRecoverCommand;  // Recovery.cpp: a recovery copy applied as one step

    // Shows the scene as a user's own switch would, announcing what moved.
    void GoTo(const TScene& scene);
    void AnnouncePosition();
    void ShowFontPixel(FontSet set, int column, int row);
    void PutMap(FontSet set, const std::optional<TGlyphMap>& map);
    void PushMap(FontSet set, std::optional<TGlyphMap> after, const QString& what);
    TColumnEditResult EditColumn(int column, bool insert);
    // The checks every paste of a clipboard picture makes first (editing,
    // a picture, its size), then `paste` of its pixels.
    TPasteOutcome PasteChecked(const QImage& picture, const std::function<void(const TBitmap32&)>& paste);
    // Both pastes: the pixels of `picture` within `room` columns and the 7
    // rows, each onto the font column `columnOf` gives (-1: none), as one
    // "Paste" step; a pixel of alpha 0 leaves its cell as it is.
    bool PastePixels(const TBitmap32& picture, int room, const std::function<int(int x, int y)>& columnOf);
    template <class Step>
    void Encoding(Step step);

    TFontData fonts_;
    std::array<std::optional<TGlyphMap>, 2> maps_;
    std::array<std::optional<TUnreadMap>, 2> unread_;
    QString romPath_;
    QString refusedRom_;
    QString importNote_;
    std::optional<TUncodedPixel> lastFound_;
    TScene scene_;
    bool editing_ = false;
    QUndoStack* history_ = nullptr;
    bool strokeOpen_ = false;
    int strokeSerial_ = 0;  // names the open stroke; its commands merge
    int shownPos_ = -1, shownPosMax_ = -1;  // the position last announced
};
