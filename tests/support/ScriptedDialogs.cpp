/*
 * Plays the user's part in dialogs: each call that needs an answer takes the next one from the
 * front of its queue, and messages, errors and questions are kept for the test to look at. An
 * answer is used once, so a test must queue its answers in the order the dialogs will come. An
 * empty queue of file, question or Detect answers records a test failure and returns a cancel, so
 * the code under test goes on.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

std::optional<QString> TScriptedDialogs::Answer(std::deque<std::optional<QString>>& answers,
                                                const TFileDialogSettings& settings, bool save)
{
    // Recorded before the queue is looked at, so a dialog without a scripted answer is in Requests
    // too.
    Requests.push_back({settings.Name, settings.Filter, settings.DefaultSuffix, settings.StartFile, save});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected file dialog " << settings.Name.toStdString();
        return std::nullopt;
    }
    // Whether it is a cancel, and the name, are copied out first because pop_front destroys the
    // entry.
    const bool cancelled = !answers.front().has_value();
    const QString file = answers.front().value_or(QString());
    answers.pop_front();
    if (cancelled)
        return std::nullopt;
    return file;
}

std::optional<QString> TScriptedDialogs::RunOpenDialog(QWidget*, const TFileDialogSettings& settings)
{
    return Answer(OpenAnswers, settings, false);
}

std::optional<QString> TScriptedDialogs::RunSaveDialog(QWidget*, const TFileDialogSettings& settings)
{
    return Answer(SaveAnswers, settings, true);
}

std::optional<TFileChoice> TScriptedDialogs::RunSaveDialogFiltered(QWidget*, const TFileDialogSettings& settings)
{
    const std::optional<QString> file = Answer(SaveAnswers, settings, true);
    // The filter the user picked, or the dialog's first one.
    QString filter = settings.Filter.section(QStringLiteral(";;"), 0, 0);
    // A queued filter is used up even when the save dialog itself was cancelled, so such a cancel
    // needs its own entry if later filters are to stay in step.
    if (!FilterAnswers.empty()) {
        filter = FilterAnswers.front();
        FilterAnswers.pop_front();
    }
    return file ? std::optional(TFileChoice{*file, filter}) : std::nullopt;
}

void TScriptedDialogs::ShowMessage(QWidget*, const QString& text)
{
    Messages << text;
}

void TScriptedDialogs::ShowError(QWidget*, const QString& text)
{
    Errors << text;
}

void TScriptedDialogs::ShowModal(QDialog* dialog)
{
    // Only the pointer is noted; the dialog is not run here, so the caller continues at once.
    ModalDialogs.push_back(dialog);
}

TUnsavedAnswer TScriptedDialogs::AskUnsaved(QWidget*, const QString& text)
{
    UnsavedQuestions << text;
    if (UnsavedAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return TUnsavedAnswer::Cancel;
    }
    const TUnsavedAnswer answer = UnsavedAnswers.front();
    UnsavedAnswers.pop_front();
    return answer;
}

std::optional<TDetectRequest> TScriptedDialogs::RunDetectDialog(QWidget*, FontSet)
{
    // The set asked for is not looked at: both sets draw on the same queue.
    if (DetectAnswers.empty()) {
        ADD_FAILURE() << "unexpected Detect dialog";
        return std::nullopt;
    }
    // As Answer: the value taken out before the pop, the optional rebuilt.
    const bool cancelled = !DetectAnswers.front().has_value();
    const TDetectRequest request = DetectAnswers.front().value_or(TDetectRequest{});
    DetectAnswers.pop_front();
    if (cancelled)
        return std::nullopt;
    return request;
}
