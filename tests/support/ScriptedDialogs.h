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
    std::deque<std::optional<TDetectRequest>> DetectAnswers;  // the glyph map's Detect dialog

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
    std::optional<TDetectRequest> RunDetectDialog(QWidget* parent, FontSet set) override;

private:
    std::optional<QString> Answer(std::deque<std::optional<QString>>& answers, const TFileDialogSettings& settings,
                                  bool save);
};
