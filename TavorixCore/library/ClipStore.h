#pragma once

#include <QFuture>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

#include "base/Result.h"
#include "imaging/recipe/Framing.h"
#include "library/Clip.h"
#include "library/LibraryError.h"
#include "library/Trash.h"

namespace tavorix {

// The clip library: a directory holding index.json (the list of clips, newest first) and, per
// clip, <ID>.mov and its thumbnail <ID>.jpg. The store is the only writer of the directory;
// every change to `clips` is written to the index at once, atomically.
// Queue: the main thread. Only makeThumbnail's work runs elsewhere (a pool thread); it reads the
// movie, writes the thumbnail and never touches `clips`.
class ClipStore {
public:
    // What the recorder and the model know about a finished recording.
    struct Recording {
        QString name;
        double duration = 0;
        bool hasBackground = false;
        double zoom = 1;
        std::optional<QString> backgroundImage = std::nullopt;
        std::optional<double> backgroundBlur = std::nullopt;
        std::optional<Framing> backgroundFraming = std::nullopt;
    };

    // <user data directory>/Tavorix/Clips, that is ~/.local/share/Tavorix/Clips unless
    // XDG_DATA_HOME says otherwise. Independent of the application's organisation name.
    static QString defaultDirectory();

    // Opens the library in `directory`, creating the directory (and its parents) when missing.
    // Fails when the directory cannot be made or index.json cannot be opened or read (the
    // system's reason). A damaged index (not a regular file, not JSON, not an array of clip
    // records, a record that does not decode or has an implausible duration) is kept beside it
    // as index.json.damaged-<time>, never over an older copy, and the list is rebuilt: the
    // records that still decode, then every movie adopted as below; `damagedIndex` names the
    // copy. Clips whose movie is gone are dropped from the list (the index keeps them until the
    // next change). A playable <ID>.mov (its first frame decodes, its
    // track is longer than 0.2 s) that the index does not list, because its save failed or the
    // process died after the move, is adopted as a recording of its file time, without
    // background, at zoom 1, and the index is saved; any other is left alone and logged. Only
    // the directory's own regular files are adopted, never a symbolic link. What interrupted
    // writes left behind is removed. Folders it creates are its user's alone (0700).
    // Trashed clips go to `trash`.
    static Result<std::unique_ptr<ClipStore>, LibraryError> open(const QString& directory,
                                                                 Trash trash = Trash::user());

    const QString& directory() const { return directory_; }
    const std::vector<Clip>& clips() const { return clips_; }
    // The kept copy of a damaged index when this opening rebuilt the list; none otherwise.
    const std::optional<QString>& damagedIndex() const { return damagedIndex_; }
    // What the user is told once about a rebuilt list, naming the kept copy.
    static QString rebuiltNotice(const QString& damagedCopy);

    QString videoPath(const Clip& clip) const;
    QString thumbnailPath(const Clip& clip) const;

    // Moves the movie at `source` into the library under a new id, puts its record first and
    // saves the index. When only the save fails, the error is returned and the clip stays in
    // the library and the list; when the move fails, or a number of the recording is not
    // finite or its duration not plausible, nothing changes.
    Result<Clip, LibraryError> add(const QString& source, const Recording& recording);
    // Renames the first clip with this id and saves; an unknown id is no error and writes
    // nothing. The name is taken as given. When the index cannot be written the clip keeps its
    // old name and the error is returned.
    Result<void, LibraryError> rename(const QUuid& id, const QString& name);
    // Moves the movie to the store's trash (restorable), deletes the thumbnail if there is one,
    // and removes the clip from the list. When the trash move fails nothing changes.
    Result<void, LibraryError> trash(const Clip& clip);

    // Writes <ID>.jpg: the frame at half the clip's duration, upright, fitted within 480 × 480,
    // JPEG quality 0.8, replacing the older thumbnail only once the new one is whole. A clip
    // trashed meanwhile keeps no thumbnail. Runs on a pool thread.
    QFuture<Result<void, LibraryError>> makeThumbnail(const Clip& clip) const;
    // The thumbnail rule for any movie of that duration, on the caller's thread.
    static Result<void, LibraryError> writeThumbnail(const QString& movie, double duration,
                                                     const QString& out);

    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

private:
    ClipStore(QString directory, std::vector<Clip> clips, Trash trash);
    QString indexPath() const;
    // Lists the orphaned movies; true when any was adopted.
    bool adoptOrphans();
    Result<void, LibraryError> save() const;

    const QString directory_;
    std::vector<Clip> clips_;
    const Trash trash_;
    std::optional<QString> damagedIndex_;
};

}  // namespace tavorix
