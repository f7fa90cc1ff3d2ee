#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "base/Result.h"
#include "library/LibraryError.h"

namespace tavorix {

// The private folder where recordings and video imports are written before they join a
// library: mode 0700, owned by this user, each file in it made exclusively under a fresh name.
// A run holds the folder's lock (an flock on its hidden lock file) for as long as the object
// lives, so the next run can tell whether the files it finds belong to a run still going or
// were left by one that was killed; only the holder of the lock clears them away.
// Queue: the main thread; `newFile` and `path` from any thread.
class WorkFolder {
public:
    // Where the program keeps its work: <cache folder>/Tavorix/Work when the cache is on the file
    // system of the folder `library` lives in (so a finished take joins it by a rename), else a
    // hidden folder beside the library.
    static QString defaultPath(const QString& library);

    // Makes the folder and its parents, or tightens an existing folder of this user to 0700, and
    // takes the lock when no other run holds it. Fails when the folder cannot be made, is a
    // symbolic link, or belongs to someone else.
    static Result<std::unique_ptr<WorkFolder>, LibraryError> open(const QString& path);
    // Makes or tightens the folder as `open` does, without the lock.
    static Result<void, LibraryError> make(const QString& path);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const QString& path() const { return path_; }
    // A path for a new file: `prefix`, a fresh UUID and `suffix`. Nothing is made there yet.
    QString newFile(const QString& prefix, const QString& suffix) const {
        return newFile(path_, prefix, suffix);
    }
    // The same in the folder `folder`.
    static QString newFile(const QString& folder, const QString& prefix, const QString& suffix);

    // Whether this run holds the lock: no other run is using the folder.
    bool isOwned() const { return lock_ >= 0; }
    // The recordings (Tavorix-*.mov) lying in the folder, by name; none unless owned.
    QStringList recordings() const;
    // Removes every file in the folder but the lock and `keep`, when owned.
    void clear(const QStringList& keep) const;

    static constexpr const char* recordingPrefix = "Tavorix-";
    static constexpr const char* movieSuffix = ".mov";

private:
    WorkFolder(QString path, int lock) : path_(std::move(path)), lock_(lock) {}

    const QString path_;
    const int lock_;  // the lock file's descriptor, −1 when another run holds it
};

}  // namespace tavorix
