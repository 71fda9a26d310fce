/*
 * Carries the window's modal questions to Qt's own dialogs and supplies the base answers for a
 * seam that does not ask. The file-dialog methods of TQtDialogs share RunFileDialog, which builds
 * a new QFileDialog from the settings, runs it and returns the file with its filter, or nothing on
 * cancel. The two methods that return a plain name drop that filter. Message boxes take their
 * caption from ApplicationTitle.
 */
#include "DialogSeam.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle()
{
    return QStringLiteral("Quillmarch Font Editor");
}

namespace {

std::optional<TFileChoice> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings, bool save)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(settings.Name);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!settings.Filter.isEmpty())
        dialog.setNameFilters(settings.Filter.split(QStringLiteral(";;")));
    if (!settings.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(settings.DefaultSuffix);
    // For a save, /roms/a.bin starts in /roms and proposes a.bin; for an open, only the folder is
    // used. isDir looks at the disk, so a folder that does not exist is handled as a file name.
    if (!settings.StartFile.isEmpty()) {
        const QFileInfo start(settings.StartFile);
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            if (save)
                dialog.selectFile(start.fileName());
        }
    }
    // An accepted dialog with no file counts as cancelled, so constFirst below has an element to
    // return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return TFileChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

} // namespace

TUnsavedAnswer TDialogSeam::AskUnsaved(QWidget*, const QString&)
{
    return TUnsavedAnswer::Cancel;
}

std::optional<TFileChoice> TDialogSeam::RunSaveDialogFiltered(QWidget* parent, const TFileDialogSettings& settings)
{
    const auto file = RunSaveDialog(parent, settings);
    if (!file)
        return std::nullopt;
    // For "A (*.a);;B (*.b)" this gives "A (*.a)".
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
    dialog->exec();
}

TUnsavedAnswer TQtDialogs::AskUnsaved(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    // Closing the box counts as its escape button too, so it ends in the default branch below.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return TUnsavedAnswer::Save;
    case QMessageBox::Discard: return TUnsavedAnswer::Discard;
    default: return TUnsavedAnswer::Cancel;
    }
}
