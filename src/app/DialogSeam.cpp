/*
 * Shows the program's file dialogs, message boxes and questions, and holds the answers a seam
 * gives when it does not ask. TQtDialogs sends its open and save requests through one helper,
 * RunFileDialog, which returns an empty optional on cancel. The questions each run a message box
 * and turn the button pressed into an enum value, with Escape leading to the answer that changes
 * nothing. Every call here that shows a dialog blocks until it is closed.
 */
#include "DialogSeam.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

QString ApplicationTitle()
{
    // SetUpApplication() also makes this the application name, from which Qt derives
    // per-application paths, so a new text reaches further than the captions.
    return QStringLiteral("Quillmarch Font Editor");
}

namespace {

std::optional<TFileChoice> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings, bool save)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(settings.Name);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; ExistingFile accepts only one that
    // does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!settings.Filter.isEmpty())
        dialog.setNameFilters(settings.Filter.split(QStringLiteral(";;")));
    if (!settings.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(settings.DefaultSuffix);
    if (!settings.StartFile.isEmpty()) {
        const QFileInfo start(settings.StartFile);
        // isDir() looks at the disk, so a path that does not exist counts as a file: for
        // "/a/b.bin" the dialog starts in "/a", and a save proposes "b.bin".
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            if (save)
                dialog.selectFile(start.fileName());
        }
    }
    // The check for an empty list guards constFirst() below, which must not be called on one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return TFileChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

} // namespace

TUnsavedAnswer TDialogSeam::AskUnsaved(QWidget*, const QString&)
{
    return TUnsavedAnswer::Cancel;
}

TReplaceAnswer TDialogSeam::AskReplace(QWidget*, const QString&)
{
    return TReplaceAnswer::Keep;
}

TRecoveryAnswer TDialogSeam::AskRecovery(QWidget*, const QString&)
{
    return TRecoveryAnswer::Later;
}

// Goes through the virtual RunSaveDialog(), so a seam that overrides only that one answers here
// too.
std::optional<TFileChoice> TDialogSeam::RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings)
{
    const auto file = RunSaveDialog(parent, settings);
    if (!file)
        return std::nullopt;
    // The filter is the first listed, not one the user picked: "A (*.a);;B (*.b)" gives "A (*.a)",
    // and an empty Filter gives an empty string.
    return TFileChoice{*file, settings.Filter.section(QStringLiteral(";;"), 0, 0)};
}

std::optional<QString> TQtDialogs::RunOpenDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    const auto choice = RunFileDialog(parent, settings, false);
    return choice ? std::optional(choice->File) : std::nullopt;
}

std::optional<QString> TQtDialogs::RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    const auto choice = RunFileDialog(parent, settings, true);
    return choice ? std::optional(choice->File) : std::nullopt;
}

std::optional<TFileChoice> TQtDialogs::RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings)
{
    // Unlike the base version, this returns the filter that was selected when the dialog closed.
    return RunFileDialog(parent, settings, true);
}

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, ApplicationTitle(), text);
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, ApplicationTitle(), text);
}

void TQtDialogs::ShowModal(QDialog* dialog)
{
    // The result code is dropped and the dialog is not deleted here; a caller that needs the
    // outcome reads it from the dialog.
    dialog->exec();
}

TReplaceAnswer TQtDialogs::AskReplace(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Keep"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    // Escape or closing the box then counts as a click on Keep.
    box.setEscapeButton(keep);
    box.exec();
    // For buttons added with addButton(text, role), exec() returns no usable value, so the clicked
    // button is compared by pointer.
    return box.clickedButton() == replace ? TReplaceAnswer::Replace : TReplaceAnswer::Keep;
}

TRecoveryAnswer TQtDialogs::AskRecovery(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("RecoveryQuestion"));
    QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == recover)
        return TRecoveryAnswer::Recover;
    // Whatever is neither Recover nor Discard ends as Later, which leaves the copy undecided.
    return box.clickedButton() == discard ? TRecoveryAnswer::Discard : TRecoveryAnswer::Later;
}

TUnsavedAnswer TQtDialogs::AskUnsaved(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    // Mnemonics: Alt+S, Alt+D, Alt+C (and S, D, C alone in the box).
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    // Only the caption changes; the button stays the standard one, so exec() still returns
    // QMessageBox::Discard for it.
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // With standard buttons exec() returns the button's own value, and Escape arrives as Cancel
    // through the default case.
    switch (box.exec()) {
    case QMessageBox::Save: return TUnsavedAnswer::Save;
    case QMessageBox::Discard: return TUnsavedAnswer::Discard;
    default: return TUnsavedAnswer::Cancel;
    }
}
