/*
 * Turns recordings left in the work folder into clips of the store. Each is first remuxed to a
 * plain movie, which the store then takes in; the original is deleted only once its fate is
 * settled. Recordings that could not be stored are listed as kept and spared by the final
 * clearing.
 */
#include "library/RecordingRecovery.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "library/ClipName.h"
#include "playback/MovieRemux.h"

namespace tavorix {

namespace {

// The shortest recording that is kept as a clip.
constexpr double shortestClip = 5;

}  // namespace

RecoveredRecordings recoverRecordings(const WorkFolder& folder, ClipStore& store) {
    RecoveredRecordings recovered;
    const auto keep = [&](const QString& recording, LibraryError why) {
        recovered.kept << recording;
        if (!recovered.failure)
            recovered.failure = std::move(why);
    };
    for (const QString& recording : folder.recordings()) {
        const QString plain = folder.newFile(QStringLiteral(".plain-"), WorkFolder::movieSuffix);
        const auto remuxed = remuxToPlainMovie(recording, plain);
        if (!remuxed) {
            // A corrupt recording would fail again at every start, so it is dropped; after other
            // errors a later attempt may succeed.
            if (remuxed.error().kind == MovieError::Kind::corruptFile)
                QFile::remove(recording);
            else
                keep(recording, LibraryError::fromMovie(remuxed.error()));
            continue;
        }
        // Written as a negation so that a duration that is not a number is also dropped. 4.99 s is
        // removed, 5 s is kept.
        if (!(remuxed->seconds >= shortestClip)) {
            QFile::remove(plain);
            QFile::remove(recording);
            continue;
        }
        // Without a stored creation time the start is reckoned back from the last write: modified
        // at 12:00:30 with 12.5 s of content gives 12:00:17.5.
        const QDateTime started = remuxed->created.value_or(
            QFileInfo(recording).lastModified().addMSecs(-std::llround(remuxed->seconds * 1000)));
        ClipStore::Recording record;
        record.name = ClipName::forRecording(started);
        record.duration = remuxed->seconds;
        auto added = store.add(plain, record);
        // A clip whose index alone could not be saved is in the library all the same.
        const bool inLibrary = added || !QFileInfo::exists(plain);
        if (!inLibrary) {
            QFile::remove(plain);
            keep(recording, added.error());
            continue;
        }
        QFile::remove(recording);
        if (added)
            recovered.clips.push_back(*added);
        else
            recovered.clips.push_back(store.clips().front());
    }
    folder.clear(recovered.kept);
    return recovered;
}

}  // namespace tavorix
