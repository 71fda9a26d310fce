// The main window. It lays out the controls, forwards their events to the
// editing session (src/editor) and shows what the session holds: the views
// it draws into the paint boxes' buffers, the set, the view and the position
// in the selector, the Italic box and the scroll bar. Every editing rule is
// the session's; the window runs the dialogs and shows messages.
//
// The window has two states: no ROM open (the picture Image1 shows) and
// editing (the editor area Panel11 shows); the session says which.
#pragma once

#include "DialogSeam.h"
#include "editor/EditSession.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class TColorPanel;
class TForm1;
class TGlyphMapWindow;
class TTextPreviewWindow;
class TPaintBox32;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `dialogs` answers file dialogs and shows messages; the real Qt dialogs
    // when null.
    explicit TMainForm(std::unique_ptr<TDialogSeam> dialogs = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    TEditSession& Session() { return *session_; }
    const TEditSession& Session() const { return *session_; }

    TDialogSeam& Dialogs() { return *dialogs_; }

    // Steps of the commands, in the names the team uses for them.
    void LoadFont(const QString& ROMFile);
    void WriteFont(const QString& ROMFile);
    void MakeCursor();
    void MakeEditBox();
    void ExportBMP(const QString& FileName);
    void ImportBMP(const QString& FileName);

    // Event handlers.
    void FormCreate();
    void Button1Click();      // Open ROM
    void OpenROM1Click();
    void Button3Click();      // Save ROM
    void SaveROM1Click();
    void Button2Click();      // Close ROM
    void CloseROM1Click();
    void Exit1Click();
    void About1Click();
    void ExportBMP1Click();
    void ImportBMP1Click();
    void CheckBox1Click();
    void FontSetComboboxChange();
    void ScrollBar1Change();
    void PanelClick(int index);  // Panel1Click .. Panel10Click, index 0..9
    void EditPaintBoxClick();
    void EditPaintBoxMouseDown(Qt::MouseButton button, int x, int y);
    void EditPaintBoxMouseMove(int x, int y);
    void EditPaintBoxMouseUp(Qt::MouseButton button, int x, int y);
    void EditPaintBoxMouseLeave();
    // A click or drag on the strip overview moves the edit window there.
    void FontPaintBoxMouseDown(Qt::MouseButton button, int x, int y);
    void FontPaintBoxMouseMove(int x, int y);
    void FontPaintBoxMouseUp(Qt::MouseButton button, int x, int y);
    void SavePatch1Click();
    void SavePatchAgainst1Click();
    void FindUncoded1Click();     // Font > Find Next Colour Outside the Palette (F3)
    void ReplaceUncoded1Click();  // Font > Replace Colours Outside the Palette
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void CopyStrip1Click();
    void Paste1Click();
    // The tool windows, made at their first showing.
    void GlyphMap1Click();
    void TextPreview1Click();

    // Opens a ROM as Open ROM does once its dialog named `file` (also used
    // for a file named on the command line).
    void OpenRomFile(const QString& file);

    TForm1* AboutBox() const { return form1_; }

protected:
    void showEvent(QShowEvent* event) override;
    // The window manager's close, the close button and Exit: changes that
    // are not saved are asked about first (MayDiscardChanges).
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void OpenRom();
    void SaveRom();
    void SavePatch();
    void SavePatchAgainst();
    // Before changes that are not saved would be lost (Close ROM, closing
    // the window): true when there are none, or the user chose Discard, or
    // chose Save and the save went through. A cancelled or refused save,
    // or Cancel, keeps them: false.
    bool MayDiscardChanges();
    // The dialogs' start: the opened ROM's folder, proposing its name with
    // `suffix` in place of its own (its own name when `suffix` is empty).
    QString BesideRom(const QString& suffix) const;
    QString RomFolder() const;
    // Frames the palette panel whose colour the pen has.
    void ShowPenPanel();
    // Ctrl+C (the edit window), Ctrl+Shift+C (the whole strip), Ctrl+V.
    void CopyToClipboard(bool wholeStrip);
    void PasteFromClipboard();
    void CloseRom();
    void SetEditingState(bool editing);
    // Runs a command's steps; a failure shows its text and skips the rest.
    void RunCommand(const std::function<void()>& steps);
    void SetFontSetSelector(FontSet set);
    void SetScrollRange(int curPos, int curPosMax);
    void ConnectSession();
    void BuildShortcuts();

    std::unique_ptr<TDialogSeam> dialogs_;
    TEditSession* session_ = nullptr;  // a child object: it goes with the window
    bool centred_ = false;

    QWidget* client_ = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* FontSetCombobox = nullptr;
    QPushButton* Button3 = nullptr;
    QWidget* Panel11 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    TPaintBox32* FontPaintBox = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    TPaintBox32* EditPaintBox = nullptr;
    std::array<TColorPanel*, 10> Panels{};
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button2 = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* OpenROM1 = nullptr;
    QAction* CloseROM1 = nullptr;
    QAction* SaveROM1 = nullptr;
    QAction* SavePatch1 = nullptr;
    QAction* SavePatchAgainst1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Font1 = nullptr;
    QAction* ExportBMP1 = nullptr;
    QAction* ImportBMP1 = nullptr;
    QAction* FindUncoded1 = nullptr;
    QAction* ReplaceUncoded1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* CopyStrip1 = nullptr;
    QAction* Paste1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* About1 = nullptr;

    TForm1* form1_ = nullptr;
    QAction* GlyphMap1 = nullptr;
    QAction* TextPreview1 = nullptr;
    TGlyphMapWindow* glyphMapWindow_ = nullptr;
    TTextPreviewWindow* textPreviewWindow_ = nullptr;
    // The image behind the strip overview, rebuilt by every MakeCursor.
    TBitmap32 CursorStrip{CursorStripWidth, FontHeight};
};
