// The one place where the window asks the user something or tells them
// something modally. The window never opens a dialog or message box
// itself: it goes through a TDialogSeam, so that tests can answer file
// dialogs with scripted names and record every message.
#pragma once

#include "text/Detect.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

struct TFileDialogSettings {
    QString Name;           // objectName of the dialog ("OpenDialog1", ...)
    QString Filter;         // Qt name filters separated by ";;", the first chosen; empty for "every file"
    QString DefaultSuffix;  // appended to a name typed without one, empty for none
    // Where the dialog starts: a folder, or a file in a folder, whose name
    // a save dialog proposes; empty for the dialog's own choice.
    QString StartFile = {};
};

// The answer to a question about changes that are not saved.
enum class TUnsavedAnswer { Save, Discard, Cancel };
// The answer to "replace a file that could not be read?".
enum class TReplaceAnswer { Replace, Keep };
// The answer to "unsaved changes ... were recovered".
enum class TRecoveryAnswer { Recover, Discard, Later };

// What the glyph map's Detect dialog asks for: the characters, in strip
// order (UTF-8 as typed), and how to find them; with OnlyUnmapped, only in
// the columns no glyph of the map covers, the found glyphs appended.
struct TDetectRequest {
    QString Characters;
    TDetectOptions Options;
    bool OnlyUnmapped = false;
};

// What a dialog with one text field shows for the text typed: a refusal
// keeps the dialog open when OK is pressed and is shown there; a notice
// says what OK will do with the text ("Replaces 'e' (columns 20-24).").
struct TTypedCheck {
    QString Refusal;
    QString Notice;
};
using TTypedChecker = std::function<TTypedCheck(const QString& typed)>;

// A file chosen in a save dialog and the name filter chosen with it.
struct TFileChoice {
    QString File;
    QString Filter;
};

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;
    // The chosen file's full name, or nothing when the user cancelled.
    virtual std::optional<QString> RunOpenDialog(QWidget* parent, const TFileDialogSettings& settings) = 0;
    virtual std::optional<QString> RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings) = 0;
    // A save dialog whose chosen filter matters (it picks a format). By
    // default RunSaveDialog's answer with the first filter.
    virtual std::optional<TFileChoice> RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings);
    // A message of the program's own ("Wrong ROM!"), with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A failed command's error text.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Shows a dialog modally and returns when it is closed.
    virtual void ShowModal(QDialog* dialog) = 0;
    // Asks what to do with changes that are not saved before they would be
    // lost (`text` says which changes): Save, Discard or Cancel, Save the
    // default and Escape Cancel. A seam that does not ask answers Cancel,
    // so that nothing is lost.
    virtual TUnsavedAnswer AskUnsaved(QWidget* parent, const QString& text);
    // Asks whether a save may replace a file that could not be read
    // (`text` names it): Replace or Keep, Keep the default and Escape. A
    // seam that does not ask answers Keep, so that nothing is lost.
    virtual TReplaceAnswer AskReplace(QWidget* parent, const QString& text);
    // Offers a recovery copy (`text` names its ROM and time): Recover,
    // Discard or Later, Recover the default and Escape Later. A seam that
    // does not ask answers Later, so that the copy is kept.
    virtual TRecoveryAnswer AskRecovery(QWidget* parent, const QString& text);
    // The Detect dialog of the glyph map window for `set`, filled in from
    // `initial` (the characters typed last time); nothing when cancelled.
    // By default the real dialog (DetectDialog.cpp).
    virtual std::optional<TDetectRequest> RunDetectDialog(QWidget* parent, FontSet set, const TDetectRequest& initial);
    // Go to Column…: one field for a font column or a character of `set`.
    // Each OK asks `check`; while it refuses, the dialog stays open with the
    // refusal shown. The accepted text, or nothing when cancelled. By
    // default the real dialog (LetterDialogs.cpp), as the next one.
    virtual std::optional<QString> RunGoToColumnDialog(QWidget* parent, FontSet set, const TTypedChecker& check);
    // Map the Glyph at the Pointer…: shows `columns` ("Columns 213-217 (5
    // wide)") and a field for the glyph's character; `check`'s notice is
    // shown as the character is typed (the glyphs OK replaces), and each OK
    // asks it, as Go to Column does. The accepted text, or nothing.
    virtual std::optional<QString> RunMapGlyphDialog(QWidget* parent, FontSet set, const QString& columns,
                                                     const TTypedChecker& check);
};

// Caption of every message box.
QString ApplicationTitle();

// The real dialogs of Qt.
class TQtDialogs : public TDialogSeam {
public:
    std::optional<QString> RunOpenDialog(QWidget* parent, const TFileDialogSettings& settings) override;
    std::optional<QString> RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings) override;
    std::optional<TFileChoice> RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    void ShowModal(QDialog* dialog) override;
    TUnsavedAnswer AskUnsaved(QWidget* parent, const QString& text) override;
    TReplaceAnswer AskReplace(QWidget* parent, const QString& text) override;
    TRecoveryAnswer AskRecovery(QWidget* parent, const QString& text) override;
};
