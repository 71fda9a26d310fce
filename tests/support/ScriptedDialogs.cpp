/*
 * Plays the user for code that opens dialogs: replies come from queues the test fills beforehand,
 * and what was asked is appended to lists it can inspect afterwards. File dialogs go through
 * Answer, questions through NextAnswer and typed-text dialogs through TypedAnswer, each consuming
 * its queue from the front, so scripted order must match the order in which dialogs of that kind
 * appear. Both save dialogs draw on SaveAnswers.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

std::optional<QString> TScriptedDialogs::Answer(std::deque<std::optional<QString>>& answers,
                                                const TFileDialogSettings& settings, bool save)
{
    // Recorded before the queue is looked at, so an unexpected dialog still shows up in Requests.
    Requests.push_back({settings.Name, settings.Filter, settings.DefaultSuffix, settings.StartFile, save});
    if (answers.empty()) {
        // ADD_FAILURE marks the test failed but does not leave the function, so a cancel is
        // returned to let the caller carry on.
        ADD_FAILURE() << "unexpected file dialog " << settings.Name.toStdString();
        return std::nullopt;
    }
    // front() is a reference into the deque that pop_front() destroys, so both parts are copied
    // out first.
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
    // Runs for a cancelled dialog too, so a cancel also uses up a scripted filter. With none
    // scripted, "A (*.a);;B (*.b)" yields "A (*.a)".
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
    // Only the pointer is kept: the dialog is not run here and the call returns at once.
    ModalDialogs.push_back(dialog);
}

namespace {
// The next scripted answer to a question, which is recorded; `unasked` (and
// a failure) when the test scripted none.
template <class TAnswer>
TAnswer NextAnswer(QStringList& questions, std::deque<TAnswer>& answers, const QString& text, TAnswer unasked)
{
    questions << text;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return unasked;
    }
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}
} // namespace

TUnsavedAnswer TScriptedDialogs::AskUnsaved(QWidget*, const QString& text)
{
    return NextAnswer(UnsavedQuestions, UnsavedAnswers, text, TUnsavedAnswer::Cancel);
}

TRecoveryAnswer TScriptedDialogs::AskRecovery(QWidget*, const QString& text)
{
    return NextAnswer(RecoveryQuestions, RecoveryAnswers, text, TRecoveryAnswer::Later);
}

TReplaceAnswer TScriptedDialogs::AskReplace(QWidget*, const QString& text)
{
    return NextAnswer(ReplaceQuestions, ReplaceAnswers, text, TReplaceAnswer::Keep);
}

std::optional<TDetectRequest> TScriptedDialogs::RunDetectDialog(QWidget*, FontSet, const TDetectRequest& initial)
{
    DetectInitials.push_back(initial);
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

// One call may consume several entries: with "x" then "5" queued and a check that refuses "x", the
// refusal is recorded and "5" returned. Entries after the accepted text stay for the next dialog.
std::optional<QString> TScriptedDialogs::TypedAnswer(std::deque<std::optional<QString>>& answers,
                                                     const TTypedChecker& check, const char* dialog)
{
    // Tested apart from the loop because only a dialog that starts with no script is a failure;
    // running out after a refusal is a plain cancel.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << dialog << " dialog";
        return std::nullopt;
    }
    while (!answers.empty()) {
        const bool cancelled = !answers.front().has_value();
        const QString typed = answers.front().value_or(QString());
        answers.pop_front();
        if (cancelled)
            return std::nullopt;
        const TTypedCheck result = check(typed);
        // A notice does not decide the outcome: it is recorded whether the text is then accepted
        // or refused.
        if (!result.Notice.isEmpty())
            DialogNotices << result.Notice;
        if (result.Refusal.isEmpty())
            return typed;
        DialogRefusals << result.Refusal;  // shown; the dialog stays open
    }
    return std::nullopt;
}

std::optional<QString> TScriptedDialogs::RunGoToColumnDialog(QWidget*, FontSet, const TTypedChecker& check)
{
    return TypedAnswer(GoToAnswers, check, "Go to Column");
}

std::optional<QString> TScriptedDialogs::RunMapGlyphDialog(QWidget*, FontSet, const QString& columns,
                                                           const TTypedChecker& check)
{
    MapGlyphColumns << columns;
    return TypedAnswer(MapGlyphAnswers, check, "Map the Glyph");
}
