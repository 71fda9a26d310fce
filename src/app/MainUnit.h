// The main window. It lays out the controls, forwards their events to the
// document and its edit-box tool (src/editor) and shows what they hold: the views
// it draws into the paint boxes' buffers, the set, the view and the position
// in the selector, the Italic box and the scroll bar. Every editing rule is
// the document's; the window runs the dialogs and shows messages.
//
// The window has two states: no ROM open (the picture Image1 shows) and
// editing (the editor area Panel11 shows); the document says which.
#pragma once

#include "DialogSeam.h"
#include "editor/EditBoxTool.h"
#include "editor/Document.h"
#include "editor/Views.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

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
class TRecoveryOffer;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `dialogs` answers file dialogs and shows messages; the real Qt dialogs
    // when null.
    explicit TMainForm(std::unique_ptr<TDialogSeam> dialogs = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    TDocument& Document() { return *doc_; }
    const TDocument& Document() const { return *doc_; }
    TEditBoxTool& Tool() { return *tool_; }
    const TEditBoxTool& Tool() const { return *tool_; }

    TDialogSeam& Dialogs() { return *dialogs_; }
    // The recovery copies: the keeper and the offers (RecoveryOffer.h).
    TRecoveryOffer& Recovery() { return *recovery_; }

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
    void Italic1Click();      // View > Italic (F7)
    void MainSet1Click();     // View > Main (F5)
    void YellowSet1Click();   // View > Yellow (F6)
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void CopyStrip1Click();
    void Paste1Click();
    // Letters: each at the pointed cell's font column (PointedCell).
    void GoToColumn1Click();      // Edit > Go to Column… (Ctrl+G)
    void MapGlyph1Click();        // Font > Map the Glyph at the Pointer… (Ctrl+M)
    void InsertColumn1Click();    // Font > Insert Column (Ctrl+Shift+Insert)
    void DeleteColumn1Click();    // Font > Delete Column (Ctrl+Shift+Delete)
    void CopyGlyph1Click();       // Edit > Copy Glyph (Ctrl+Alt+C)
    void PasteAtPointer1Click();  // Edit > Paste at Pointer (Ctrl+Shift+V)
    // The tool windows, made at their first showing.
    void GlyphMap1Click();
    void TextPreview1Click();

    // Opens a ROM as Open ROM does once its dialog named `file` (also used
    // for a file named on the command line).
    void OpenRomFile(const QString& file);

    TForm1* AboutBox() const { return form1_; }

    // Runs a command's steps; a failure shows its text and skips the rest:
    // false.
    bool RunCommand(const std::function<void()>& steps);

protected:
    void showEvent(QShowEvent* event) override;
    // The window manager's close, the close button and Exit: changes that
    // are not saved are asked about first (MayDiscardChanges).
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The edit box's keyboard: focus in and out, the cursor keys, Space and
    // Enter, the end of a Shift stroke.
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void PutOnClipboard(const TBitmap32& picture);
    // What a paste met, said to the user when it pasted nothing.
    void SayPasteOutcome(TDocument::TPasteOutcome outcome);
    // The edit-window cell the letter commands act on and the column label
    // names: the cell under the pointer; while the edit box has the
    // keyboard, the cursor's cell when the cursor moved since the pointer
    // did, or when the pointer is elsewhere. None when neither.
    std::optional<TCell> PointedCell() const;
    // The pointed cell's font column for a command that needs one: false
    // (and the user told why) when there is none or it is a margin cell.
    bool PointedFontColumn(int& column);
    void InsertOrDeleteColumn(bool insert);
    // "Column 213 'é'" for the pointed cell; empty over a margin cell or
    // with no pointed cell.
    void UpdateColumnLabel();
    void CloseRom();
    void SetEditingState(bool editing);
    void SetFontSetSelector(FontSet set);
    void SetScrollRange(int curPos, int curPosMax);
    void ConnectSession();
    void UpdateTitle();
    void ChooseSet(FontSet set);
    void ShowCursorPosition(const TCell& cell);
    void BuildShortcuts();

    std::unique_ptr<TDialogSeam> dialogs_;
    TDocument* doc_ = nullptr;      // a child object: it goes with the window
    TEditBoxTool* tool_ = nullptr;  // a child object
    bool centred_ = false;
    // The keyboard cursor moved since the pointer last moved over the edit
    // box: while the box has the keyboard, the cursor's cell is pointed.
    bool keyboardPointing_ = false;

    QWidget* client_ = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* FontSetCombobox = nullptr;
    QPushButton* Button3 = nullptr;
    QWidget* Panel11 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ColumnLabel = nullptr;  // the font column the pointed cell shows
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
    QAction* CopyGlyph1 = nullptr;
    QAction* PasteAtPointer1 = nullptr;
    QAction* GoToColumn1 = nullptr;
    QAction* MapGlyph1 = nullptr;
    QAction* InsertColumn1 = nullptr;
    QAction* DeleteColumn1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* Italic1 = nullptr;
    QAction* MainSet1 = nullptr;
    QAction* YellowSet1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* About1 = nullptr;

    TForm1* form1_ = nullptr;
    QAction* GlyphMap1 = nullptr;
    QAction* TextPreview1 = nullptr;
    TGlyphMapWindow* glyphMapWindow_ = nullptr;
    TTextPreviewWindow* textPreviewWindow_ = nullptr;
    TRecoveryOffer* recovery_ = nullptr;  // a child object
    // The image behind the strip overview, rebuilt by every MakeCursor.
    TBitmap32 CursorStrip{CursorStripWidth, FontHeight};
};
