// The keeper of a document's recovery copy (Recovery.h): while the document
// has unsaved changes it writes a copy at most Delay() after a change (the
// first change since the last copy starts the wait, so steady work is
// copied every 20 s and not put off), and at once when asked (the editor
// about to close). The copy goes to RecoveryCopyPath of the document's file
// in Folder(), through a temporary file (WriteRecoveryCopy).
//
// What it costs the document's thread: a snapshot of the two sets' pixels
// and the maps' text (under a microsecond), and after each open and each
// save a copy of the ROM file's image as it is on the disk. The patch, the encoding and the file are made on
// the keeper's own thread, one job after another, so a write never holds up
// painting (and while one is under way the next waits for it, so that a slow
// disk never piles copies up); removals run on that thread too, in order, so a copy removed
// after a write stays removed. Nothing the keeper does changes the history
// or the unsaved mark.
//
// The copies it removes are its own (those it wrote, and the one a document
// was recovered from, Adopt): when the document is saved or back at its
// saved state, when the ROM is closed, and when the user discards the
// changes (Discard). A copy it did not write that stands where it writes (one
// the user put off with Later) is put aside first (ParkedRecoveryCopyPath),
// never written over.
#pragma once

#include "Recovery.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 20000;

    // Keeps copies of `doc` in RecoveryFolder().
    explicit TRecoveryKeeper(TDocument& doc, QObject* parent = nullptr);
    // Waits for the jobs in flight, then ends the keeper's thread.
    ~TRecoveryKeeper() override;

    const QString& Folder() const { return folder_; }
    void SetFolder(const QString& folder) { folder_ = folder; }
    int Delay() const { return delay_; }
    // A wait under way starts again with the new delay.
    void SetDelay(int milliseconds);

    // The copy of the document's file now (empty before the first open).
    QString CopyPath() const;
    // A ROM is open with unsaved changes that no copy holds yet.
    bool CopyDue() const;
    // The copy the keeper would write now, made on the calling thread.
    TRecoveryCopy CopyNow();
    // Writes the copy now when one is due, and returns once every job of the
    // keeper is done: the editor is about to close.
    void WriteNow();
    // Returns once every job in flight is done.
    void Flush();
    // The user discarded the unsaved changes: the keeper's copies go, and
    // none is written until the next change.
    void Discard();
    // The document was recovered from the copy at `path`: it is the
    // keeper's own from now on (removed with its copies, written over).
    void Adopt(const QString& path);

signals:
    // A copy was written to `path` (on the document's thread, after the job).
    void CopyWritten(const QString& path);
    // A copy could not be made or written; the next change tries again.
    void CopyFailed(const QString& path, const QString& reason);

private:
    void Changed();
    void Write();
    void RemoveOwn();
    std::shared_ptr<const TRecoveryBase> Base();
    void Run(std::function<void()> job);
    void Work();

    TDocument& doc_;
    QString folder_;
    int delay_ = DefaultDelayMs;
    QTimer timer_;
    bool due_ = false;  // changes since the last copy
    int writing_ = 0;   // writes handed to the thread and not yet reported
    std::shared_ptr<const TRecoveryBase> base_;  // none: the image as opened, taken when first needed
    QStringList owned_;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};
