// The one place where the window asks the user something or tells them
// something modally. The window never opens a dialog or message box
// itself: it goes through a TDialogSeam, so that tests can answer file
// dialogs with scripted names and record every message.
#pragma once

#include "text/Detect.h"

#include <QString>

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

// What the glyph map's Detect dialog asks for: the characters, in strip
// order (UTF-8 as typed), and how to find them.
struct TDetectRequest {
    QString Characters;
    TDetectOptions Options;
};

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
    // The Detect dialog of the glyph map window for `set`; nothing when
    // cancelled. By default the real dialog (DetectDialog.cpp).
    virtual std::optional<TDetectRequest> RunDetectDialog(QWidget* parent, FontSet set);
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
};
