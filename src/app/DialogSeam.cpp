#include "DialogSeam.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

QString ApplicationTitle()
{
    return QStringLiteral("Quillmarch Font Editor");
}

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings, bool save)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(settings.Name);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!settings.Filter.isEmpty())
        dialog.setNameFilter(settings.Filter);
    if (!settings.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(settings.DefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> TQtDialogs::RunOpenDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    return RunFileDialog(parent, settings, false);
}

std::optional<QString> TQtDialogs::RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings)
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
