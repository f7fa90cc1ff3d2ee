/*
 * Brings takes into the clip library. When the work folder opens, leftover recordings are
 * recovered into the store and whatever cannot be taken in is told through the error text. After a
 * recording, the take is stored with the backdrop handed over with it, and the clip list is
 * refreshed from the store. Thumbnails are made asynchronously and only announced to the list when
 * done.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "library/ClipName.h"
#include "library/RecordingRecovery.h"
#include "model/AppModel.h"

namespace tavorix {

void AppModel::openWorkFolder() {
    // Said after what opening the libraries had to tell.
    const auto tell = [this](const QString& text) {
        error_ = error_.isEmpty() ? text : error_ + QLatin1Char(' ') + text;
    };
    auto folder = WorkFolder::open(recordingDirectory_);
    if (!folder) {
        tell(folder.error().description);
        return;
    }
    workFolder_ = std::move(folder).value();
    const RecoveredRecordings recovered = recoverRecordings(*workFolder_, *store_);
    for (const Clip& clip : recovered.clips) {
        store_->makeThumbnail(clip).then(this, [this](Result<void, LibraryError>) {
            // The notice is dropped while there is no clip list.
            if (clips_)
                clips_->thumbnailMade();
        });
    }
    // One kept path stands for all in the message, so a failure must come with at least one entry
    // in kept.
    if (recovered.failure)
        tell(RecordingModel::keptAt(recovered.failure->description, recovered.kept.front()));
}

// Recording.

RecordingModel::Backdrop AppModel::noteBackdrop() const {
    RecordingModel::Backdrop backdrop;
    const QString id = backgrounds_->backgroundID();
    backdrop.hasBackground = id != "none";
    backdrop.zoom = settingsModel_->zoom();
    // Only a still picture is noted by id: over "blur" or a video, hasBackground is true while
    // image stays empty.
    backdrop.image = backgrounds_->showsStill() ? std::optional(id) : std::nullopt;
    return backdrop;
}

void AppModel::keep(const ClipRecorder::Saved& take, const RecordingModel::Backdrop& backdrop) {
    ClipStore::Recording recording;
    recording.name = ClipName::forRecording(QDateTime::currentDateTime());
    recording.duration = take.seconds;
    recording.hasBackground = backdrop.hasBackground;
    recording.zoom = backdrop.zoom;
    recording.backgroundImage = backdrop.image;
    if (backdrop.image) {
        // Blur and framing are read at this moment, not from the noted backdrop. A background with
        // the default framing has no entry, and the field is then left unset.
        recording.backgroundBlur = settingsModel_->imageBlur();
        const auto& framings = backgrounds_->framings();
        const auto found = framings.find(*backdrop.image);
        if (found != framings.end())
            recording.backgroundFraming = found->second;
    }
    auto added = store_->add(take.url, recording);
    // The store keeps a clip whose index alone could not be saved: the list follows it.
    clips_->refresh();
    if (!added) {
        // A take the library could not take in stays where it is, for the next start.
        setError(QFileInfo::exists(take.url)
                     ? RecordingModel::keptAt(added.error().description, take.url)
                     : added.error().description);
        return;
    }
    // Outside live mode the selection stays, so a playing loop is not swapped for the new clip.
    if (loop_->mode() == SourceMode::live)
        clips_->select(added->id);
    store_->makeThumbnail(*added).then(
        this, [this](Result<void, LibraryError>) { clips_->thumbnailMade(); });
}

}  // namespace tavorix
