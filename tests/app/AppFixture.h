// Shared set-up of the widget tests: a fixture that shows a fresh main
// window, with the scripted dialog seam (support/ScriptedDialogs.h), over a
// generated ROM file in a temporary folder.
#pragma once

#include "MainUnit.h"
#include "fontdata/RomImage.h"
#include "support/ScriptedDialogs.h"
#include "support/ViewOracle.h"
#include "support/WindowControls.h"

#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What the editor holds, for "nothing changed" checks.
struct TEditorSnapshot {
    TBitmap32 MainFont, YellowFont, WorkStrip;
    std::vector<std::uint8_t> RomImage;
    int CurPos = 0;
    int ActiveFontSet = 0;
    bool Modified = false;
    bool ItalicMode = true;
    TColor32 PenColor = 0;
    int SelectorIndex = 0;
    QString SelectorText;
    int ScrollValue = 0;
    int ScrollMax = 0;
};

void ExpectSameEditor(const TEditorSnapshot& before, const TEditorSnapshot& after);

// A pixel of a font set written by the test, as a nibble of the saved ROM.
struct TFontPixel {
    FontSet Set;
    int Column, Row;
    int Code;
};

// `rom` with the nibbles of the given font pixels replaced (SetFontNibble of
// support/RomFactory.h).
std::vector<std::uint8_t> WithFontPixels(std::vector<std::uint8_t> rom, const TRelease& release,
                                         const std::vector<TFontPixel>& pixels);

// The window's controls (TWindowControls) are members of the fixture.
class AppFixture : public ::testing::Test, protected TWindowControls {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh window, shown, with every control looked up; replaces any
    // previous one.
    void CreateWindow();

    // Paths and files in the test's temporary folder.
    QString TempPath(const QString& name) const;
    QString WriteTempFile(const QString& name, const std::vector<std::uint8_t>& bytes) const;

    // Commands, driven through the controls.
    void OpenRom(const QString& path);   // scripts the dialog, clicks Button1
    void OpenGoodRom() { OpenRom(RomPath); }
    void CloseRom();                     // clicks Button2
    void SaveRomAs(const std::optional<QString>& path);  // scripts the dialog, clicks Button3
    void PickPen(int panelIndex);        // clicks Panel(index + 1)
    void ToggleItalic();                 // clicks CheckBox1
    void ScrollTo(int position);         // moves ScrollBar1

    // Keys: window shortcuts fire only for the active window, and a key
    // press goes, as the user's does, to the widget with the focus.
    void ActivateForKeys();
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Pointer over the edit box (a move without buttons, as the pointer
    // moves on screen), and a primary click at the same place.
    static QPoint CellCentre(int column, int row);
    void MoveOverEditBox(QPoint pos);
    void MoveAwayFromEditBox();
    void PaintCell(int column, int row);

    TEditorSnapshot Snapshot() const;

    // Expected pictures of the two paint boxes for the editor's current
    // state (the edit box with its margin hatch and the marks of colours
    // outside the palette), compared on the shown colour channels.
    void ExpectOverviewMatchesState();
    void ExpectEditBoxMatchesState();

    QString CursorLabel() const;
    // The keyboard's cursor while the edit box has the keyboard (it then
    // shows the focus frame and the cell cursor), else nothing.
    std::optional<TKeyboardCursor> KeyboardShown() const;

    QTemporaryDir TempDir;
    const TRelease* Release = nullptr;
    std::vector<std::uint8_t> RomBytes;
    QString RomPath;

    std::unique_ptr<TMainForm> Form;
    TScriptedDialogs* Dialogs = nullptr;  // owned by Form
};
