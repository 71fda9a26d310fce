// A dialog seam for the widget tests and the window-level long run: it
// answers file dialogs and questions from a script and records every
// request, question and message.
#pragma once

#include "DialogSeam.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class QDialog;

// One file dialog the window asked for.
struct TDialogRequest {
    QString Name;
    QString Filter;
    QString DefaultSuffix;
    QString StartFile;
    bool Save = false;
};

// Answers each file dialog with the next scripted name (std::nullopt is a
// cancel). A dialog that nothing was scripted for fails the test.
class TScriptedDialogs : public TDialogSeam {
public:
    std::deque<std::optional<QString>> OpenAnswers;
    std::deque<std::optional<QString>> SaveAnswers;
    std::deque<QString> FilterAnswers;  // filters chosen in filtered save dialogs, in order
    // Answers to the questions about unsaved changes, in order; a question
    // that nothing was scripted for fails the test and is answered Cancel.
    std::deque<TUnsavedAnswer> UnsavedAnswers;
    QStringList UnsavedQuestions;  // the texts asked
    // Answers to "replace a map that could not be read?", in order; a
    // question nothing was scripted for fails the test and is answered Keep.
    std::deque<TReplaceAnswer> ReplaceAnswers;
    QStringList ReplaceQuestions;
    // Answers to "unsaved changes ... were recovered", in order; a question
    // nothing was scripted for fails the test and is answered Later.
    std::deque<TRecoveryAnswer> RecoveryAnswers;
    QStringList RecoveryQuestions;
    std::deque<std::optional<TDetectRequest>> DetectAnswers;  // the glyph map's Detect dialog
    std::vector<TDetectRequest> DetectInitials;  // what each Detect dialog was filled in with
    // Go to Column and Map the Glyph: the texts typed, one for each OK
    // pressed, in order (std::nullopt is Cancel). A dialog takes texts until
    // the window's check accepts one, which it returns; it cancels when
    // they run out. A dialog that nothing was scripted for fails the test.
    std::deque<std::optional<QString>> GoToAnswers;
    std::deque<std::optional<QString>> MapGlyphAnswers;
    QStringList MapGlyphColumns;  // the columns each Map the Glyph dialog showed
    QStringList DialogRefusals;   // the refusals those dialogs showed, in order
    QStringList DialogNotices;    // the notices shown for the texts typed (non-empty ones)

    std::vector<TDialogRequest> Requests;
    QStringList Messages;
    QStringList Errors;
    std::vector<QDialog*> ModalDialogs;

    std::optional<QString> RunOpenDialog(QWidget* parent, const TFileDialogSettings& settings) override;
    std::optional<QString> RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings) override;
    std::optional<TFileChoice> RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    void ShowModal(QDialog* dialog) override;
    TUnsavedAnswer AskUnsaved(QWidget* parent, const QString& text) override;
    TReplaceAnswer AskReplace(QWidget* parent, const QString& text) override;
    TRecoveryAnswer AskRecovery(QWidget* parent, const QString& text) override;
    std::optional<TDetectRequest> RunDetectDialog(QWidget* parent, FontSet set, const TDetectRequest& initial) override;
    std::optional<QString> RunGoToColumnDialog(QWidget* parent, FontSet set, const TTypedChecker& check) override;
    std::optional<QString> RunMapGlyphDialog(QWidget* parent, FontSet set, const QString& columns,
                                             const TTypedChecker& check) override;

private:
    std::optional<QString> TypedAnswer(std::deque<std::optional<QString>>& answers, const TTypedChecker& check,
                                       const char* dialog);
    std::optional<QString> Answer(std::deque<std::optional<QString>>& answers, const TFileDialogSettings& settings,
                                  bool save);
};
