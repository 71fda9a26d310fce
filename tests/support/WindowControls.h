// The main window's controls, looked up by their object names, for the
// widget tests and the window-level long run. One list, so that a renamed
// control fails every user of it in the same way.
#pragma once

#include <QString>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;
class TColorPanel;
class TMainForm;
class TPaintBox32;

struct TWindowControls {
    QPushButton* Button1 = nullptr;  // Open ROM
    QPushButton* Button2 = nullptr;  // Close ROM
    QPushButton* Button3 = nullptr;  // Save ROM
    QComboBox* FontSetCombobox = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // Italic
    QWidget* Panel11 = nullptr;      // the editing panel
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;        // cursor position
    QLabel* Label2 = nullptr;
    TPaintBox32* FontPaintBox = nullptr;  // strip overview
    QScrollBar* ScrollBar1 = nullptr;
    TPaintBox32* EditPaintBox = nullptr;
    std::array<TColorPanel*, 10> Panels{};  // Panel1 .. Panel10
    QAction* OpenROM1 = nullptr;
    QAction* CloseROM1 = nullptr;
    QAction* SaveROM1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* About1 = nullptr;
    QAction* ExportBMP1 = nullptr;
    QAction* ImportBMP1 = nullptr;
    // The menus' own actions.
    QAction* File1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* N1 = nullptr;
};

// Fills `controls` from `form`. The About box holds controls of the same
// names, so the window's own are looked up below its client area. Returns
// the names that were not found, comma-separated; empty when all were.
QString FindWindowControls(const TMainForm& form, TWindowControls& controls);
