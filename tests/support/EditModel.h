// A deliberately plain model of editing the two font sets, for long
// randomized runs of the session and of the real window. It says what a
// user sees and what a save would write, in its own terms:
//
//  * The document is each set as a grid of inks in font coordinates
//    (Fonts), plus painting not yet applied: a map from font pixel to ink
//    for the set being edited (Unapplied). The document's ink of a pixel is
//    the unapplied one when there is one, else the grid's (AppliedFonts).
//  * The edit strip is only a view of that (Strip()): strip cell (x, row)
//    shows font pixel (x + 7 - shear, row), where the shear is the game's
//    italic slant: rows 0-1 lean 2 columns, rows 2-3 one, rows 4-6 none; the
//    upright view has no shear. The italic strip is one column wider than
//    the set's editable columns, and a leaning row shows one editable
//    column fewer (its last), so each row has margin cells that show no
//    font pixel: they hold the set's background and take no paint at all
//    (not even the flag that painting happened).
//  * Painting reaches the font grid at an apply: a set switch, a view
//    change, an undo or redo that brings another scene, a save, an export.
//    An import or an open drops it.
//  * The hover cell is the cell the pointer last moved over, until it
//    leaves the edit box; there is none at the start and after an open.
//  * An undo step is the document's inks and the scene (set, view, edit
//    window position) before and after it. A stroke (press to release, or a
//    click) is a step when it left some pixel with another ink; a set
//    switch or a view change while a button is held ends the stroke so far.
//    Its undo and redo first bring its scene as a user's own switch would
//    (or only scroll there when it is shown), then show the step's inks as
//    painting not yet applied. An import is a step when it changed some
//    pixel of the document; its undo and redo put back the document exactly
//    as it was, painting not yet applied included, and the scene. Nothing
//    while a button is held. Only opening and closing a ROM clear the
//    history.
//  * The document is modified while the history is not at the step where
//    the ROM was last opened or saved (the clean step); a new step after
//    undoing past the clean step makes it unreachable.
//  * Opening a ROM is all or nothing: a refused file changes nothing at all
//    (the caller simply does not tell the model of it).
#pragma once

#include "fontdata/RomImage.h"

#include <array>
#include <cstdint>
#include <map>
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

// Painting not yet applied: font pixel (column, row) of the set being
// edited -> the ink painted there.
using TUnapplied = std::map<std::pair<int, int>, int>;

// Where the user is: the set, the view and the edit window's leftmost
// strip column.
struct TModelScene {
    int Set = 0;
    bool Italic = true;
    int CurPos = 0;
};

// The document as an import keeps it: which painting has reached the grids
// and which not, and whether the strip was painted since it was shown.
struct TModelDocument {
    TInkFonts Fonts;
    TUnapplied Unapplied;
    bool FontModified = false;
};

struct TModelStep {
    bool IsImport = false;
    // Before and after the step: the scene, and the document (a stroke's
    // undo and redo use only its inks; an import's all of it).
    TModelScene SceneBefore, SceneAfter;
    TModelDocument Before, After;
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
    TInkFonts Fonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};        // the grids as last applied
    TInkFonts OpenedFonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};  // as the last open read them
    TUnapplied Unapplied;  // in ActiveSet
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
    // The strip was painted (or a step's pixels put on it) since it was
    // last shown anew; an apply leaves it set, a rebuild clears it.
    bool FontModified = false;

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

    // ---- operations, as the session offers them ----------------------------
    // Open ROM of a recognised image (plain bytes). Nothing while editing.
    void Open(const std::vector<std::uint8_t>& rom, const TRelease& release);
    // Nothing is applied or dropped but the history and the stroke being
    // painted.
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
    // Import BMP of a picture that was read: its top 7 rows into Main, the
    // next 7 into Yellow, as far as each reaches.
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
    // The document's inks: the grids with the painting not yet applied.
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
    // `base` (a plain image) with both sets' nibbles replaced by the
    // document's codes and, when it was valid at open, the header checksum
    // recomputed.
    std::vector<std::uint8_t> ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const;
    // The 392 x 14 exchange picture of the document, as an export writes it.
    TInkPicture ExchangePicture() const;

private:
    // The stroke being painted: where it began and the document then.
    struct TStrokeStart {
        TModelScene Scene;
        TModelDocument Document;
    };

    TModelScene Scene() const { return {ActiveSet, Italic, CurPos}; }
    TModelDocument Document() const { return {Fonts, Unapplied, FontModified}; }
    // A document's inks, its painting not yet applied being in `set`.
    static TInkFonts Inks(const TModelDocument& document, int set);
    // Painting not yet applied reaches the grid of the set being edited.
    void Apply();
    // The strip is shown anew for the scene's set and view: painting not
    // yet applied is dropped.
    void ShowAnew(int set, bool italic, int curPos);
    // Brings `scene` as a user's own switch would: an apply and a new strip
    // when the set or view differs, else only a scroll.
    void SwitchTo(const TModelScene& scene);
    void Paint();
    void EndStroke();
    void Push(TModelStep step);
    // Undo or redo: the scene and document a step leads to.
    void Put(const TModelStep& step, const TModelScene& scene, const TModelDocument& document);

    std::optional<TStrokeStart> stroke_;
};
