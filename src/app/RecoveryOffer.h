// The window's side of the recovery copies: it owns the document's keeper
// (editor/RecoveryKeeper.h), tells it when the editor is about to close or
// the user discarded the changes, and offers the copies it finds: those of
// a ROM when it is opened, and at a start without a ROM named, each copy in
// the folder until one is recovered. The question goes through the dialog
// seam: "Unsaved changes to FILE from TIME were recovered." (Recover,
// Discard, Later).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TMainForm;
class TRecoveryKeeper;
struct TRecoveryCopy;

class TRecoveryOffer : public QObject {
    Q_OBJECT
public:
    // Made by the window, after its menu: adds "Recovery Copies…" to the
    // Help menu.
    explicit TRecoveryOffer(TMainForm& form);

    TRecoveryKeeper& Keeper() { return *keeper_; }
    // Where the copies are kept; RecoveryFolder() unless set.
    QString Folder() const;
    void SetFolder(const QString& folder);

    // After the ROM `file` was opened: its copies are offered.
    void OfferForOpened(const QString& file);
    // At a start without a ROM named: each copy in the folder is offered
    // until one is recovered (Recover opens its ROM).
    void OfferAtStart();
    // The editor is about to close (its window, the application, a signal):
    // the copy is written now, when one is due.
    void AboutToClose();
    // The user answered Discard to the unsaved-changes question.
    void ChangesDiscarded();
    // Help > Recovery Copies…: where copies are kept, and when.
    void ShowFolder();

private:
    enum class TOutcome { Recovered, Kept, Discarded };
    TOutcome Offer(const QString& path, bool romOpen);
    // Opens `rom` (closing the open document, which is unchanged) without
    // offering its copies, and recovers `copy` (from `path`) into it.
    bool OpenAndRecover(const QString& rom, const TRecoveryCopy& copy, const QString& path);
    // Recover for a copy whose ROM file changed or is gone: asks for the ROM
    // it was made from, recovers into it, then asks for a new name to save
    // the recovered document under.
    TOutcome RecoverElsewhere(const TRecoveryCopy& copy, const QString& path);

    TMainForm& form_;
    TRecoveryKeeper* keeper_ = nullptr;
    bool opening_ = false;  // an open of the offer's own: no offer for it
};
