// A deliberately plain model of editing the two font sets, for long
// randomized runs of the document and of the real window. It says what a
// user sees and what a save would write, in its own terms:
//
//  * The document is each set as a grid of inks in font coordinates
//    (Fonts). Nothing else holds pixels: what a save or an export writes is
//    the grids as they are.
//  * The edit strip is only a view of that (Strip()): strip cell (x, row)
//    shows font pixel (x + 7 - shear, row), where the shear is the game's
//    italic slant: rows 0-1 lean 2 columns, rows 2-3 one, rows 4-6 none; the
//    upright view has no shear. The italic strip is one column wider than
//    the set's editable columns, and a leaning row shows one editable
//    column fewer (its last), so each row has margin cells that show no
//    font pixel: they hold the set's background and take no paint at all.
//  * The pointer: the hover cell is the cell the pointer last moved over or
//    pressed on, until it leaves the edit box; there is none at the start,
//    after an open and after a close. A press paints the cell it lands on
//    with the pen and holds the button; while it is held every cell the
//    pointer moves onto is painted; a click paints the hover cell; the
//    release lets go. The pen starts as no colour at all (InkNoPen).
//  * An undo step is the document's inks and the scene (set, view, edit
//    window position) before and after it. Painting while the button is
//    held is a stroke: its changes grow one step, the last one, as long as
//    that step is still the last, was painted in the set and view shown and
//    the document was not saved since; otherwise its next change begins a
//    new step. A stroke that has put every pixel back as it found it is no
//    step any more. A change painted without the button held is a step of
//    its own. An import is a step when it changed some pixel. A step's
//    scenes are those of its first and its last change (an import's: where
//    the editor was, and Main at column 0). Undo and redo first bring the
//    step's scene as a user's own switch would (a switch of set or view
//    shows the step's position as far as the strip allows; in the same set
//    and view only a scroll), then the document is as it was before or
//    after the step. Nothing while a button is held. Only opening and
//    closing a ROM clear the history.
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
#include <utility>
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

// Where the user is: the set, the view and the edit window's leftmost
// strip column.
struct TModelScene {
    int Set = 0;
    bool Italic = true;
    int CurPos = 0;
};

struct TModelStep {
    TModelScene SceneBefore, SceneAfter;
    TInkFonts Before, After;
};

class TEditModel {
public:
    static constexpr int EditColumns = 10;
    static constexpr int Rows = 7;
    static constexpr int FirstEditable = 7;  // font columns 0-6 are never shown
    static int SetWidth(int set) { return set == 0 ? 392 : 368; }
    static int Editable(int set) { return set == 0 ? 382 : 359; }
    static int BackInk(int set) { return set == 0 ? 15 : 12; }
    // The edit-box cell under pixel (x, y) of the window's 500 x 300 box:
    // 50 pixels a column, 300 / 7 a row; a drag outside the box keeps to the
    // nearest edge cell.
    static int CellColumn(int x);
    static int CellRow(int y);

    // ---- the document -------------------------------------------------------
    TInkFonts Fonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};        // the pixels now
    TInkFonts OpenedFonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};  // as the last open read them
    bool ChecksumValidAtOpen = false;
    bool Editing = false;

    // ---- the scene and the pointer ------------------------------------------
    int ActiveSet = 0;
    bool Italic = true;
    int CurPos = 0;
    bool HasHover = false;
    int HoverX = 0, HoverY = 0;
    int Pen = InkNoPen;
    bool Drawing = false;  // a button is held since a press on the edit box

    // ---- the history --------------------------------------------------------
    std::vector<TModelStep> History;  // oldest first
    std::size_t HistoryIndex = 0;     // steps done; those above are redoable
    long CleanIndex = 0;              // -1: the clean step was dropped

    bool DocumentModified() const { return CleanIndex != long(HistoryIndex); }

    // ---- the strip, a view of the document ----------------------------------
    // How far row `row` leans right in the view.
    static int Shear(bool italic, int row);
    static int StripWidth(int set, bool italic) { return Editable(set) + (italic ? 1 : 0); }
    // The font column strip cell (x, row) shows, or -1 for a margin.
    static int FontColumnAt(int set, bool italic, int x, int row);
    // The strip cell that shows font column `column` of `row`, or -1.
    static int StripColumnOf(int set, bool italic, int column, int row);
    int ScrollMax() const { return StripWidth(ActiveSet, Italic) - EditColumns; }
    // The strip of the set being edited as the editor shows it.
    TInkPicture Strip() const;

    // Decodes both sets from the plain image of `release`.
    void LoadRom(const std::vector<std::uint8_t>& rom, const TRelease& release);

    // ---- operations, as a user makes them -----------------------------------
    // Open ROM of a recognised image (plain bytes). Nothing while editing.
    void Open(const std::vector<std::uint8_t>& rom, const TRelease& release);
    // The pixels and the scene stay; the history, the pointer and a held
    // button go.
    void Close();
    // Save ROM: Saved() once the file is written, or SaveRefused() when a
    // pixel without a code stopped it: when that pixel is in the set being
    // edited and the view holds it, the edit window moves to show it, at
    // its sixth column as far as the strip allows.
    void Saved() { CleanIndex = long(HistoryIndex); }
    void SaveRefused();
    // Import BMP of a picture that was read: its top 7 rows into Main, the
    // next 7 into Yellow, as far as each reaches.
    void Import(const TInkPicture& picture);

    void SelectSet(int set);
    void SetItalic(bool italic);
    void ToggleItalic() { SetItalic(!Italic); }
    void ScrollTo(int position);
    void PickPen(int panel);

    // The pointer over the edit box, in cells (column 0..9, row 0..6).
    void PointerPress(int column, int row);
    void PointerMove(int column, int row);
    void PointerClick();
    void PointerRelease();
    void PointerLeave();

    void Undo();
    void Redo();

    // ---- what a save or export holds -----------------------------------------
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
    // `base` (a plain image) with both sets' nibbles replaced by the
    // document's codes and, when it was valid at open, the header checksum
    // recomputed.
    std::vector<std::uint8_t> ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const;
    // The 392 x 14 exchange picture of the document, as an export writes it.
    TInkPicture ExchangePicture() const;

private:
    TModelScene Scene() const { return {ActiveSet, Italic, CurPos}; }
    // Brings `scene` as a user's own switch would: in another set or view
    // the step's position as far as that strip allows, else only a scroll.
    void SwitchTo(const TModelScene& scene);
    // Paints the hover cell with the pen.
    void Paint();
    void Push(TModelStep step);

    // While the button is held: the step the stroke's changes grow, once it
    // has changed a pixel (an index into History).
    std::optional<std::size_t> strokeStep_;
};
