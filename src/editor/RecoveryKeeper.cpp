#include "RecoveryKeeper.h"

#include "fontdata/Errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

TRecoveryKeeper::TRecoveryKeeper(TDocument& doc, QObject* parent)
    : QObject(parent), doc_(doc), folder_(RecoveryFolder()), worker_([this] { Work(); })
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TRecoveryKeeper::Write);
    QUndoStack* history = doc.History();
    // Every change of the content: a cell merged into an open stroke moves
    // no index, so the pixels' and maps' own announcements count too.
    connect(history, &QUndoStack::indexChanged, this, &TRecoveryKeeper::Changed);
    connect(&doc, &TDocument::PixelsChanged, this, &TRecoveryKeeper::Changed);
    connect(&doc, &TDocument::MapChanged, this, &TRecoveryKeeper::Changed);
    // The history outlives the document's own members while the document
    // is torn down, and clears itself then: nothing of that is a change.
    connect(&doc, &QObject::destroyed, this, [this, history] { QObject::disconnect(history, nullptr, this, nullptr); });
    connect(history, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!clean)
            return;
        // Saved, or back at the saved state: the file holds the document.
        timer_.stop();
        due_ = false;
        RemoveOwn();
    });
    connect(&doc, &TDocument::EditingChanged, this, [this](bool editing) {
        // An open starts from its file; a close follows a save, a Discard or
        // no changes at all, so the copies go.
        timer_.stop();
        due_ = false;
        base_.reset();
        if (!editing)
            RemoveOwn();
    });
    // From a save on, the file on disk is what that save wrote.
    connect(&doc, &TDocument::RomWritten, this, [this] { base_ = RecoveryBaseAsSaved(doc_.Fonts()); });
}

TRecoveryKeeper::~TRecoveryKeeper()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

QString TRecoveryKeeper::CopyPath() const
{
    return doc_.RomPath().isEmpty() ? QString() : RecoveryCopyPath(doc_.RomPath(), folder_);
}

void TRecoveryKeeper::SetDelay(int milliseconds)
{
    delay_ = milliseconds;
    if (timer_.isActive())
        timer_.start(delay_);
}

bool TRecoveryKeeper::CopyDue() const
{
    return due_ && doc_.Editing() && doc_.Modified();
}

void TRecoveryKeeper::Changed()
{
    if (!doc_.Editing() || !doc_.Modified())
        return;
    due_ = true;
    if (!timer_.isActive())
        timer_.start(delay_);
}

std::shared_ptr<const TRecoveryBase> TRecoveryKeeper::Base()
{
    if (!base_)
        base_ = RecoveryBaseAsOpened(doc_.Fonts());
    return base_;
}

TRecoveryCopy TRecoveryKeeper::CopyNow()
{
    return MakeRecoveryCopy(SnapshotForRecovery(doc_, Base(), QDateTime::currentSecsSinceEpoch()));
}

void TRecoveryKeeper::Write()
{
    if (!CopyDue())
        return;
    if (writing_ > 0) {
        // The copy under way goes first; this one follows it.
        if (!timer_.isActive())
            timer_.start(delay_);
        return;
    }
    timer_.stop();
    due_ = false;
    TRecoverySnapshot snapshot = SnapshotForRecovery(doc_, Base(), QDateTime::currentSecsSinceEpoch());
    const QString path = CopyPath();
    const bool ours = owned_.contains(path);
    QStringList others = owned_;
    others.removeAll(path);
    owned_ = {path};
    ++writing_;
    const QString romPath = snapshot.RomPath;
    const QString folder = folder_;
    Run([this, snapshot = std::move(snapshot), path, ours, others, romPath, folder] {
        QString failure;
        try {
            const TRecoveryCopy copy = MakeRecoveryCopy(snapshot);
            // A copy the keeper did not write (put off with Later) is put
            // aside, never written over.
            if (!ours && QFileInfo::exists(path) && !QFile::rename(path, ParkedRecoveryCopyPath(romPath, folder)))
                throw EFileError("Cannot put the recovery copy \"" + path.toStdString() + "\" aside.");
            WriteRecoveryCopy(path, copy);
            for (const QString& other : others)
                QFile::remove(other);
        } catch (const EEditorError& e) {
            failure = QString::fromStdString(e.what());
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("Out of memory");
        }
        // Told on the document's thread; dropped with the keeper when it is
        // gone first (its destructor waits for this job).
        QMetaObject::invokeMethod(
            this,
            [this, path, failure] {
                --writing_;
                if (failure.isEmpty()) {
                    emit CopyWritten(path);
                    return;
                }
                due_ = true;  // the next change tries again
                emit CopyFailed(path, failure);
            },
            Qt::QueuedConnection);
    });
}

void TRecoveryKeeper::WriteNow()
{
    // A write under way is waited for, and its report taken, first.
    if (writing_ > 0) {
        Flush();
        QCoreApplication::sendPostedEvents(this);
    }
    Write();
    Flush();
}

void TRecoveryKeeper::Discard()
{
    timer_.stop();
    due_ = false;
    RemoveOwn();
}

void TRecoveryKeeper::Adopt(const QString& path)
{
    if (!owned_.contains(path))
        owned_ += path;
}

void TRecoveryKeeper::RemoveOwn()
{
    if (owned_.isEmpty())
        return;
    Run([paths = owned_] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
    owned_.clear();
}

// ---- the keeper's thread --------------------------------------------------

void TRecoveryKeeper::Run(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TRecoveryKeeper::Flush()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void TRecoveryKeeper::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopped, every job done
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}
