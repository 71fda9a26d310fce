// The Glyph Map tool window: the map of the set being edited as a table
// (character, first font column, width, advance) that can be edited, with
// Detect…, Load…, Save, Save As…, and undo and redo of the map's own
// history. Choosing a row moves the edit window to the glyph; the window
// says which characters the edit window holds. Every rule is the map's
// (TGlyphMaps) or the session's; the window shows and forwards.
#pragma once

#include "fontdata/FontSet.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class TDialogSeam;
class TEditSession;
struct TGlyph;

class TGlyphMapWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window of `parent`, which closes with it.
    TGlyphMapWindow(TEditSession& session, TDialogSeam& dialogs, QWidget* parent);

    // The set whose map is shown: the set being edited.
    FontSet Set() const { return set_; }

    // The table's columns.
    enum { CharColumn, XColumn, WidthColumn, AdvanceColumn, ColumnCount };

private:
    void ShowSet(FontSet set);
    void FillTable();
    void UpdateTitle();
    void UpdateEditWindowLabel();
    void CellEdited(int row, int column);
    void RowChosen();
    void AddGlyph();
    void RemoveGlyph();
    void Detect();
    void Load();
    void Save();
    void SaveAs();
    void SaveTo(const QString& path);
    void Say(const QString& text);
    std::optional<char32_t> IdOfRow(int row) const;

    TEditSession& session_;
    TDialogSeam& dialogs_;
    FontSet set_ = FontSet::Main;
    bool filling_ = false;  // the table is being filled from the map

    QTableWidget* table_ = nullptr;
    QLabel* editWindowLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
};
