// A deliberately plain model of what the editor does to the two font sets,
// for long randomized runs of the real window: the sets as arrays of inks,
// the work strip as another array, and one small function per user action.
// It is written from the editor's documented behaviour, not from its code:
//
//  * Upright strip column x holds font column x + 7. Italic: rows 0-1 hold
//    font column x + 5, rows 2-3 x + 6, rows 4-6 x + 7 (shifts 2, 1, 0); the
//    last editable column of rows 0-3 is not in the italic strip, and strip
//    pixels that hold no font pixel (the italic margins) are never applied.
//  * Painting only changes the strip; it reaches a font set at an apply: a
//    set switch after painting, an italic toggle, a save or an export.
//  * A stroke is a press to its release; undo and redo replay whole strokes
//    and are forgotten whenever the strip is rebuilt.
#pragma once

#include "fontdata/RomImage.h"

#include <array>
#include <cstdint>
#include <optional>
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

class TEditModel {
public:
    static constexpr int EditColumns = 10;
    static constexpr int Rows = 7;
    static int SetWidth(int set) { return set == 0 ? 392 : 368; }
    static int Editable(int set) { return set == 0 ? 382 : 359; }
    static int BackInk(int set) { return set == 0 ? 15 : 12; }

    // The font sets, Main then Yellow.
    std::array<TInkPicture, 2> Fonts{TInkPicture(392, Rows), TInkPicture(368, Rows)};

    // The editor.
    int ActiveSet = 0;
    bool Italic = true;
    TInkPicture Strip;
    int CurPos = 0;
    bool HasHover = true;  // the hover cell starts at column 0, row 0
    int HoverX = 0, HoverY = 0;
    int Pen = InkNoPen;
    bool Drawing = false;
    bool Modified = false;
    std::optional<TModelStroke> Stroke;
    std::vector<TModelStroke> History;  // undo stack, oldest first
    std::size_t HistoryIndex = 0;       // strokes done; those above are redoable

    // The strip column that holds font column `column` of `row` in the
    // current view, or -1.
    int StripColumnOf(int set, bool italic, int column, int row) const;
    int StripWidth() const { return Editable(ActiveSet) + (Italic ? 1 : 0); }
    int ScrollMax() const { return StripWidth() - EditColumns; }

    // Decodes both sets from a ROM image of `release`.
    void LoadRom(const std::vector<std::uint8_t>& rom, const TRelease& release);
    // Open ROM: load, Main set, strip at column 0.
    void Open(const std::vector<std::uint8_t>& rom, const TRelease& release);

    void InitEditor(int set, int curPos);
    void Apply();

    // Pointer over the edit box at (x, y) of a 500 x 300 box; while drawing
    // also outside it. Leave: the pointer left the box.
    void PointerMove(int x, int y);
    void PointerLeave();
    void Press();
    // `click`: a primary-button release inside the box.
    void Release(bool click);

    void PickPen(int panel);
    void ScrollTo(int position);
    void ToggleItalic();
    void SelectSet(int set);
    void Undo();
    void Redo();
    // The pictures an import copies from: the exchange layout's blocks.
    void Import(const TInkPicture& picture);

    // Save ROM (the apply at its start) and Export BMP (the apply after its
    // dialog).
    void ApplyForSaveOrExport() { Apply(); }
    bool HasUncoded() const;
    // `base` with both sets' nibbles replaced by the model's codes.
    std::vector<std::uint8_t> ExpectedRom(std::vector<std::uint8_t> base, const TRelease& release) const;
    // The 392 x 14 exchange picture of the model's sets.
    TInkPicture ExchangePicture() const;

private:
    void DrawPoint();
    void EndStroke();
};
