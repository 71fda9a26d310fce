// A deliberately plain model of an editing session over the two font sets,
// for long randomized runs of the session and of the real window: the sets
// as arrays of inks, the work strip as another array, the history as a list
// of steps, and one small function per operation. It is written from the
// editor's documented behaviour, not from its code:
//
//  * Upright strip column x holds font column x + 7. Italic: rows 0-1 hold
//    font column x + 5, rows 2-3 x + 6, rows 4-6 x + 7 (shifts 2, 1, 0); the
//    last editable column of rows 0-3 is not in the italic strip, and strip
//    pixels that hold no font pixel (the italic margins) are never applied.
//  * Painting only changes the strip; it reaches a font set at an apply: a
//    set switch after painting, an italic toggle, a save or an export. A
//    strip pixel that holds no font pixel (an italic margin) takes no
//    paint at all: nothing changes, not even the painting flag.
//  * The hover cell is the cell the pointer last moved over, until it
//    leaves the edit box; there is none at the start and after an open.
//  * The document has one history. A step is a stroke (press to release, or
//    a click; one that changed no pixel is no step) or an import (both sets
//    at once; one that leaves every pixel of the document as it was is no
//    step). A set switch or an italic toggle while a button is held ends the
//    stroke so far as a step of its own. Only opening and closing a ROM
//    clear the history.
//  * Undo and redo return the editor to what it showed before or after the
//    step. A stroke's: first its set and view, switched to as a user's own
//    switch would (applying when the strip holds painting or the view
//    changes, rebuilding at the stroke's position), or only a scroll when
//    they are already shown; then the stroke's strip pixels, and the strip
//    holds painting. An import's: both sets, the strip exactly as it was,
//    the set, view, position and painting flag. Nothing while a button is
//    held.
//  * The document is modified while the history is not at the step where
//    the ROM was last opened or saved (the clean step); a new step after
//    undoing past the clean step makes it unreachable.
//  * Opening a ROM is all or nothing: a refused file changes nothing at all
//    (the caller simply does not tell the model of it).
#pragma once

#include "fontdata/RomImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a model pixel holds. 0-15: the colour of that code. InkNoPen: the pen
// before any colour was picked (transparent black, stored as code 1).
// InkUncoded: a colour that no code has, which a save refuses.
constexpr int InkNoPen = 16;
constexpr int InkUncoded = 17;
constexpr int InkCount = 18;

TColor32 InkColor(int ink);
// The code a save writes for the ink; none for InkUncoded.
std::optional<int> InkCode(int ink);
// The ink of a colour, or -1 for a colour no ink has.
int InkOfColor(TColor32 color);

// A row-major width x height array of inks.
struct TInkPicture {
    int Width = 0, Height = 0;
    std::vector<int> Inks;

    TInkPicture() = default;
    TInkPicture(int width, int height, int fill = 0)
        : Width(width), Height(height), Inks(std::size_t(width) * std::size_t(height), fill)
    {
    }
    int& At(int x, int y) { return Inks[std::size_t(x) + std::size_t(y) * std::size_t(Width)]; }
    int At(int x, int y) const { return Inks[std::size_t(x) + std::size_t(y) * std::size_t(Width)]; }
    friend bool operator==(const TInkPicture&, const TInkPicture&) = default;
};

using TInkFonts = std::array<TInkPicture, 2>;  // Main, then Yellow

// One painting stroke of the model: each strip pixel it touched, once, with
// the ink before the stroke and the last ink painted.
struct TModelStroke {
    struct TChange {
        int X, Y, Before, After;
    };
    std::vector<TChange> Changes;

    void Record(int x, int y, int before, int after);
    bool Empty() const;
};

// What the editor shows and holds, as an import step keeps it.
struct TModelScene {
    TInkFonts Fonts;
    TInkPicture Strip;
    int Set = 0;
    bool Italic = true;
    int CurPos = 0;
    bool FontModified = false;
};

struct TModelStep {
    bool IsImport = false;
    // A stroke: its pixels, the set and view it was painted in, and the
    // edit window's position at its press and at its end.
    TModelStroke Stroke;
    int Set = 0;
    bool Italic = true;
    int PosBefore = 0, PosAfter = 0;
    // An import: the editor before and after it.
    TModelScene Before, After;
};

class TEditModel {
public:
    static constexpr int EditColumns = 10;
    static constexpr int Rows = 7;
    static int SetWidth(int set) { return set == 0 ? 392 : 368; }
    static int Editable(int set) { return set == 0 ? 382 : 359; }
    static int BackInk(int set) { return set == 0 ? 15 : 12; }
    // The edit-box cell under pixel (x, y) of the window's 500 x 300 box:
    // 50 pixels a column, 300 / 7 a row; a drag outside the box keeps to the
    // nearest edge cell.
    static int CellColumn(int x);
    static int CellRow(int y);

    // The document.
    TInkFonts Fonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};
    TInkFonts OpenedFonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};  // as the last open read them
    bool ChecksumValidAtOpen = false;
    bool Editing = false;

    // The editor.
    int ActiveSet = 0;
    bool Italic = true;
    TInkPicture Strip;
    int CurPos = 0;
    bool HasHover = false;  // no hover cell until the pointer moves over the edit box
    int HoverX = 0, HoverY = 0;
    int Pen = InkNoPen;
    bool Drawing = false;
    bool FontModified = false;  // the strip holds painting not yet applied
    std::optional<TModelStroke> Stroke;
    int StrokeStartPos = 0;

    // The history.
    std::vector<TModelStep> History;  // oldest first
    std::size_t HistoryIndex = 0;     // steps done; those above are redoable
    long CleanIndex = 0;              // -1: the clean step was dropped

    bool DocumentModified() const { return CleanIndex != long(HistoryIndex); }

    // The strip column that holds font column `column` of `row` in the
    // given view, or -1.
    static int StripColumnOf(int set, bool italic, int column, int row);
    int StripWidth() const { return Editable(ActiveSet) + (Italic ? 1 : 0); }
    int ScrollMax() const { return StripWidth() - EditColumns; }

    // Decodes both sets from the plain image of `release`.
    void LoadRom(const std::vector<std::uint8_t>& rom, const TRelease& release);

    // ---- operations, as the session offers them ----------------------------
    // Open ROM of a recognised image (plain bytes). Nothing while editing.
    void Open(const std::vector<std::uint8_t>& rom, const TRelease& release);
    void Close();
    // Save ROM: the apply before its dialog; Saved() once the file is
    // written, or SaveRefused() when a pixel without a code stopped it: when
    // that pixel is in the set being edited and the view holds it, the edit
    // window moves to show it, at its sixth column as far as the strip
    // allows.
    void BeginSave() { Apply(); }
    void Saved() { CleanIndex = long(HistoryIndex); }
    void SaveRefused();
    // Export BMP once its file is chosen.
    void Export() { Apply(); }
    // Import BMP of a picture that was read: the exchange layout's blocks.
    void Import(const TInkPicture& picture);

    void SelectSet(int set);
    void SetItalic(bool italic);
    void ToggleItalic() { SetItalic(!Italic); }
    void ScrollTo(int position);
    void PickPen(int panel);

    void PointerPress();
    void PointerMove(int column, int row);
    void PointerClick();
    void PointerRelease();
    void PointerLeave();

    void Undo();
    void Redo();

    // ---- what a save or export holds -----------------------------------------
    // Both sets with the strip applied.
    TInkFonts AppliedFonts() const;
    bool HasUncoded() const;
    // The pixel a save refuses: the first without a code in storage order
    // (Main first, rows top first), and whether the other pixel of its byte
    // has no code either.
    struct TUncoded {
        int Set, Column, Row;
        bool PairWithoutCode;
    };
    std::optional<TUncoded> FirstUncoded() const;
    // How the refusal's message begins, naming that pixel.
    std::string RefusalTextStart() const;
    // `base` (a plain image) with both sets' nibbles replaced by the model's
    // codes and, when it was valid at open, the header checksum recomputed.
    std::vector<std::uint8_t> ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const;
    // The 392 x 14 exchange picture of the document: both sets with the
    // strip applied, as an export writes them.
    TInkPicture ExchangePicture() const;

private:
    void InitEditor(int set, int curPos);
    void ApplyTo(TInkFonts& fonts) const;
    void Apply() { ApplyTo(Fonts); }
    void DrawPoint();
    void EndStroke();
    void Push(TModelStep step);
    TModelScene Capture() const;
    void Restore(const TModelScene& scene);
    void GoTo(int set, bool italic, int curPos);
    void PutStroke(const TModelStep& step, bool after);
};
