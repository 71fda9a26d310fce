/*
 * Offers recovery copies and carries out the user's answer. Both ways in, after a ROM was opened
 * and at a start, lead to Offer, which reads a copy, compares the ROM file with the one the copy
 * was made from, asks, and then removes, keeps or recovers the copy. Recovery goes into the open
 * document, or through OpenAndRecover, with RecoverElsewhere first asking for a matching ROM. The
 * keeper adopts a copy after Recover has succeeded, so an earlier failure leaves the copy's file
 * where it is.
 */
#include "RecoveryOffer.h"

#include "MainUnit.h"
#include "editor/Recovery.h"
#include "editor/RecoveryKeeper.h"
#include "fontdata/Errors.h"
#include "fontdata/FileIO.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// "2024-06-11 14:05", local time.
QString CopyTime(const TRecoveryCopy& copy)
{
    return QDateTime::fromSecsSinceEpoch(copy.TimeUtc).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Beside the copy's ROM: "NAME.recovered.SUFFIX".
QString RecoveredName(const QString& romPath)
{
    // The last suffix alone is split off: "my.game.bin" gives "my.game.recovered.bin", and "game"
    // gives "game.recovered" with no trailing dot.
    const QFileInfo info(romPath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".recovered") + suffix;
}

} // namespace

// The form owns this object and this object owns the keeper, both as Qt parents, so neither is
// deleted by hand.
TRecoveryOffer::TRecoveryOffer(TMainForm& form)
    : QObject(&form), form_(form), keeper_(new TRecoveryKeeper(form.Document(), this))
{
    setObjectName(QStringLiteral("RecoveryOffer"));
    // Whatever ends the application writes the copy first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TRecoveryOffer::AboutToClose);
    // A form without this menu gets no action; the offers work all the same.
    if (auto* help = form.findChild<QMenu*>(QStringLiteral("N1"))) {
        QAction* action = help->addAction(QStringLiteral("&Recovery Copies…"));
        action->setObjectName(QStringLiteral("RecoveryCopies1"));
        connect(action, &QAction::triggered, this, &TRecoveryOffer::ShowFolder);
    }
}

QString TRecoveryOffer::Folder() const
{
    return keeper_->Folder();
}

void TRecoveryOffer::SetFolder(const QString& folder)
{
    keeper_->SetFolder(folder);
}

void TRecoveryOffer::AboutToClose()
{
    keeper_->WriteNow();
}

void TRecoveryOffer::ChangesDiscarded()
{
    keeper_->Discard();
}

void TRecoveryOffer::ShowFolder()
{
    form_.Dialogs().ShowMessage(
        &form_, QStringLiteral("Recovery copies are kept in %1.\n\nWhile a ROM has unsaved changes, a copy of them is "
                               "written there at most 20 seconds after a change and when the editor closes; it is "
                               "removed when the ROM is saved, closed without changes, or its changes are discarded.")
                    .arg(Native(Folder())));
}

void TRecoveryOffer::OfferForOpened(const QString& file)
{
    // Editing() would also be true for a ROM opened earlier, hence the comparison of paths.
    if (opening_ || !form_.Document().Editing() || form_.Document().RomPath() != file)
        return;  // the open did not happen (or is the offer's own)
    // A copy that is kept or discarded leads on to the next one.
    for (const QString& path : RecoveryCopiesOf(file, Folder()))
        if (Offer(path, true) == TOutcome::Recovered)
            return;
}

void TRecoveryOffer::OfferAtStart()
{
    for (const QString& path : ListRecoveryCopies(Folder())) {
        // The document is asked rather than Offer's result: a ROM may have been opened and Recover
        // then failed, which gives Kept but must end the loop too.
        if (form_.Document().Editing())
            return;  // one was recovered: the others wait for their ROM's open
        Offer(path, false);
    }
}

TRecoveryOffer::TOutcome TRecoveryOffer::Offer(const QString& path, bool romOpen)
{
    TDialogSeam& dialogs = form_.Dialogs();
    TRecoveryCopy copy;
    try {
        copy = ReadRecoveryCopy(path);
    } catch (const EEditorError& e) {
        dialogs.ShowError(&form_, QStringLiteral("%1\nThe recovery copy is kept: %2")
                                      .arg(QString::fromStdString(e.what()), Native(path)));
        return TOutcome::Kept;
    }

    // How the copy's ROM file stands now: the file the document just
    // opened, or the file on disk.
    std::optional<std::string> changed;
    // gone and changed exclude each other; with neither set, the ROM file matches the copy.
    bool gone = false;
    if (romOpen) {
        // The identity taken from the opened document is compared, so the file on disk is not read
        // again here.
        changed = RomFileMismatch(copy, OpenedRomFileIdentity(form_.Document().Fonts()));
    } else if (!QFileInfo(copy.RomPath).isFile()) {
        gone = true;
    } else {
        try {
            changed = RomFileMismatch(copy, ReadWholeImageFile(copy.RomPath, MaxRomFileSize));
        } catch (const EEditorError& e) {
            // A file that exists but can't be read counts as changed, with the error as the
            // reason, so Recover leads to the file dialog.
            changed = e.what();
        }
    }

    // Both values go into one arg call: with two calls, a "%2" inside the path would be replaced
    // by the time.
    QString text = QStringLiteral("Unsaved changes to %1 from %2 were recovered.").arg(Native(copy.RomPath), CopyTime(copy));
    if (gone)
        text += QStringLiteral("\n\nThe ROM file is no longer there. Recover asks for the ROM file the changes were "
                               "made to.");
    else if (changed)
        text += QStringLiteral("\n\nThe ROM file has changed since: %1. Recover asks for the ROM file the changes "
                               "were made to.")
                    .arg(QString::fromStdString(*changed));

    switch (dialogs.AskRecovery(&form_, text)) {
    case TRecoveryAnswer::Discard:
        QFile::remove(path);
        return TOutcome::Discarded;
    case TRecoveryAnswer::Later:
        return TOutcome::Kept;
    case TRecoveryAnswer::Recover:
        break;
    }
    // The changes are applied directly just to a ROM file that matches; otherwise the user must
    // find one that does.
    if (gone || changed)
        return RecoverElsewhere(copy, path);
    if (romOpen) {
        if (!form_.RunCommand([&] { Recover(form_.Document(), copy); }))
            return TOutcome::Kept;
        keeper_->Adopt(path);
        return TOutcome::Recovered;
    }
    return OpenAndRecover(copy.RomPath, copy, path) ? TOutcome::Recovered : TOutcome::Kept;
}

bool TRecoveryOffer::OpenAndRecover(const QString& rom, const TRecoveryCopy& copy, const QString& path)
{
    TDocument& doc = form_.Document();
    // A ROM can be open here when its file did not match the copy and the user picked another one.
    if (doc.Editing()) {
        if (doc.Modified())
            return false;  // never here: the offer follows the open at once
        doc.CloseRom();
    }
    {
        // While this is true OfferForOpened returns at once; otherwise the open could offer the
        // same copy again in the middle of its own recovery. The rollback resets it however the
        // block is left.
        const QScopedValueRollback<bool> own(opening_, true);
        form_.OpenRomFile(rom);
    }
    // An earlier ROM was closed above, so Editing() speaks for the new one.
    if (!doc.Editing())
        return false;  // the open said why
    if (!form_.RunCommand([&] { Recover(doc, copy); }))
        return false;
    keeper_->Adopt(path);
    return true;
}

TRecoveryOffer::TOutcome TRecoveryOffer::RecoverElsewhere(const TRecoveryCopy& copy, const QString& path)
{
    TDialogSeam& dialogs = form_.Dialogs();
    TFileDialogSettings settings{QStringLiteral("RecoveryRomDialog"), {}, {}};
    settings.StartFile = QFileInfo(copy.RomPath).absolutePath();
    const auto rom = dialogs.RunOpenDialog(&form_, settings);
    if (!rom)
        return TOutcome::Kept;
    // The same check as for the copy's own file: its size and CRC-32.
    std::optional<std::string> mismatch;
    if (!form_.RunCommand([&] { mismatch = RomFileMismatch(copy, ReadWholeImageFile(*rom, MaxRomFileSize)); }))
        return TOutcome::Kept;
    if (mismatch) {
        dialogs.ShowError(&form_, QStringLiteral("%1 is not the ROM file the changes were made to: %2.\nThe recovery "
                                                 "copy is kept: %3")
                                      .arg(Native(*rom), QString::fromStdString(*mismatch), Native(path)));
        return TOutcome::Kept;
    }
    if (!OpenAndRecover(*rom, copy, path))
        return TOutcome::Kept;
    // The file the copy names holds something else now: the recovered
    // document is saved under a new name (cancelled, it stays unsaved).
    TFileDialogSettings save{QStringLiteral("SaveDialog1"), {}, {}};
    save.StartFile = RecoveredName(copy.RomPath);
    // The outcome is Recovered whatever happens to the save, since the changes are already in the
    // document and the copy is adopted.
    if (const auto file = dialogs.RunSaveDialog(&form_, save))
        form_.RunCommand([&] { form_.WriteFont(*file); });
    return TOutcome::Recovered;
}
