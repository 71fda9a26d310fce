// The Glyph Map tool window: the map of the set being edited as a table
// (character, first font column, width, advance) that can be edited, its
// kerning pairs as a second table (first, second, amount), with Detect…
// (of the whole strip, or only of the columns not yet mapped; the
// characters typed are remembered for each set), Load… (steps of the
// document's history), Save As… (a copy elsewhere; Save ROM saves the map
// with the ROM), and the document's Undo and Redo. Choosing a row moves the edit window to the glyph; editing a
// cell does not, and the table keeps the edited glyph selected after it is
// sorted again. The window says which characters the edit window holds, and
// why a map beside the ROM could not be read. With no ROM open it is empty
// and greyed out. Every rule is the document's; the window shows and
// forwards.
#pragma once

#include "fontdata/FontSet.h"

#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QTableWidget;
class TDialogSeam;
class TDocument;
struct TGlyph;

class TGlyphMapWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window of `parent`, which closes with it.
    TGlyphMapWindow(TDocument& document, TDialogSeam& dialogs, QWidget* parent);

    // The set whose map is shown: the set being edited.
    FontSet Set() const { return set_; }

    // The table's columns.
    enum { CharColumn, XColumn, WidthColumn, AdvanceColumn, ColumnCount };
    // The kerning table's columns.
    enum { FirstColumn, SecondColumn, AmountColumn, KerningColumnCount };

private:
    void ShowSet(FontSet set);
    void FillTable();
    void FillKerningTable();
    void UpdateTitle();
    void UpdateEditWindowLabel();
    void CellEdited(int row, int column);
    void RowChosen();
    void AddGlyph();
    void RemoveGlyph();
    void KerningEdited(int row, int column);
    void AddKerning();
    void RemoveKerning();
    // The pair a kerning row shows, from its key.
    std::optional<std::pair<char32_t, char32_t>> PairOfRow(int row) const;
    void SelectPair(char32_t first, char32_t second, int column);
    void Detect();
    void Load();
    void SaveAs();
    void Say(const QString& text);
    // The status line: what the last action said, or why the set's map
    // beside the ROM could not be read.
    void ShowStatus();
    void UpdateEnabled();
    std::optional<char32_t> IdOfRow(int row) const;
    // Makes the glyph's row current at `column`, without moving the edit
    // window.
    void SelectGlyph(char32_t id, int column);

    TDocument& doc_;
    TDialogSeam& dialogs_;
    FontSet set_ = FontSet::Main;
    bool filling_ = false;  // the table is being filled from the map
    bool selecting_ = false;  // the window itself makes a row current
    QString said_;  // the last action's text; cleared when what it describes changes

    QTableWidget* table_ = nullptr;
    QTableWidget* kerningTable_ = nullptr;
    QLabel* kerningLabel_ = nullptr;
    QPushButton* addKerningButton_ = nullptr;
    QPushButton* removeKerningButton_ = nullptr;
    QLabel* editWindowLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* detectButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
};
