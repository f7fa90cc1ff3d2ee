#include "library/ClipStore.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/AppIdentity.h"
#include "base/Logging.h"
#include "library/BackgroundTask.h"
#include "library/ClipIndex.h"
#include "library/ClipName.h"
#include "library/DurableFile.h"
#include "library/FileMove.h"
#include "library/MovieStill.h"
#include "library/PrivateFolder.h"
#include "library/RegularFile.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

QString ClipStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + QLatin1String(AppIdentity::name) + QStringLiteral("/Clips");
}

namespace {

// Shorter tracks are refused by the loop player.
constexpr double shortestPlayable = 0.2;

// The length of a movie that can be played as a clip: one whose first frame decodes and whose
// track is longer than the loop player's shortest.
Result<double, MovieError> playableDuration(const QString& path) {
    const auto movie = FFmpegMovie::open(path);
    if (!movie)
        return movie.error();
    const double duration = movie.value()->track().duration;
    if (!std::isfinite(duration) || !(duration > shortestPlayable))
        return MovieError::corruptFile();
    auto reader = movie.value()->makeReader();
    if (!reader)
        return reader.error();
    if (!reader.value()->next())
        return reader.value()->failure().value_or(MovieError::corruptFile());
    return duration;
}

// Only a regular file is a movie of the library: a pipe or a device under a movie's name
// would stall whatever reads it.
bool isMovie(const QString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error);
}

// Renames a damaged index to "index.json.damaged-<local time>", never over an existing file;
// the name it was given.
Result<QString, LibraryError> setAside(const QString& index) {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QByteArray from = QFile::encodeName(index);
    for (int attempt = 1;; ++attempt) {
        QString copy = index + QStringLiteral(".damaged-") + stamp;
        if (attempt > 1)
            copy += QLatin1Char('-') + QString::number(attempt);
        const QByteArray to = QFile::encodeName(copy);
        int renamed =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: look first.
            if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) {
                errno = EEXIST;
            } else {
                renamed = std::rename(from.constData(), to.constData());
            }
        }
        if (renamed == 0) {
            DurableFile::syncDirectory(QFileInfo(index).absolutePath());
            return copy;
        }
        if (errno != EEXIST) {
            return LibraryError::fileSystem(QStringLiteral("félretenni a sérült fájlt"), index,
                                            std::error_code(errno, std::generic_category()));
        }
    }
}

}  // namespace

Result<std::unique_ptr<ClipStore>, LibraryError> ClipStore::open(const QString& directory,
                                                                 Trash trash) {
    if (auto made = PrivateFolder::make(directory); !made) {
        return LibraryError::fileSystem(QStringLiteral("létrehozni a mappát"), directory,
                                        made.error());
    }

    const QString index = QDir(directory).filePath(QStringLiteral("index.json"));
    const auto read = RegularFile::read(index);
    if (!read)
        return LibraryError::fileSystem(QStringLiteral("beolvasni a fájlt"), index, read.error());
    std::vector<Clip> clips;
    std::optional<QString> damagedCopy;
    if (read->kind != RegularFile::Kind::missing) {
        auto decoded = read->kind == RegularFile::Kind::regular ? ClipIndex::decode(read->bytes)
                                                                : std::nullopt;
        if (decoded) {
            clips = std::move(*decoded);
        } else {
            // Nothing of a damaged index is lost: it is kept under a name of its own, the
            // entries that still read are taken over and the movies it no longer lists are
            // adopted below.
            auto kept = setAside(index);
            if (!kept)
                return kept.error();
            damagedCopy = std::move(kept).value();
            clips = ClipIndex::readableEntries(read->bytes);
        }
    }
    auto store =
        std::unique_ptr<ClipStore>(new ClipStore(directory, std::move(clips), std::move(trash)));
    store->damagedIndex_ = std::move(damagedCopy);
    std::erase_if(store->clips_,
                  [&](const Clip& clip) { return !isMovie(store->videoPath(clip)); });
    DurableFile::removeLeftovers(directory);
    if (store->adoptOrphans() || store->damagedIndex_) {
        // A failed save here loses nothing: the movies stay, and the next change or the next
        // opening writes them into the index.
        store->save();
    }
    return store;
}

QString ClipStore::rebuiltNotice(const QString& damagedCopy) {
    return QStringLiteral(
               "A klipek listája megsérült, ezért a Tavorix újraépítette a mappában lévő "
               "felvételekből. A sérült lista megmaradt: %1")
        .arg(QFileInfo(damagedCopy).fileName());
}

bool ClipStore::adoptOrphans() {
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mov$"));
    const QDir dir(directory_);
    bool adopted = false;
    // Only the folder's own regular files: a link planted here could point anywhere.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (!canonical.match(file.fileName()).hasMatch())
            continue;
        const QUuid id = QUuid::fromString(file.completeBaseName());
        if (std::any_of(clips_.begin(), clips_.end(),
                        [&](const Clip& clip) { return clip.id == id; })) {
            continue;
        }
        const auto duration = playableDuration(file.filePath());
        if (!duration) {
            logPlain(QStringLiteral("Tavorix: a klip nem olvasható: ") + file.fileName() +
                     QStringLiteral(": ") + duration.error().description);
            continue;
        }
        const QDateTime created =
            QDateTime::fromMSecsSinceEpoch(file.lastModified().toMSecsSinceEpoch(), Qt::UTC);
        Clip clip{
            .id = id,
            .name = ClipName::forRecording(created),
            .created = created,
            .duration = *duration,
            .hasBackground = false,
            .zoom = 1,
        };
        // Newest first: before the first clip that is older.
        const auto place = std::find_if(clips_.begin(), clips_.end(), [&](const Clip& other) {
            return other.created < clip.created;
        });
        clips_.insert(place, std::move(clip));
        adopted = true;
    }
    return adopted;
}

ClipStore::ClipStore(QString directory, std::vector<Clip> clips, Trash trash)
    : directory_(std::move(directory)), clips_(std::move(clips)), trash_(std::move(trash)) {}

QString ClipStore::videoPath(const Clip& clip) const {
    return QDir(directory_).filePath(clip.idText() + QStringLiteral(".mov"));
}

QString ClipStore::thumbnailPath(const Clip& clip) const {
    return QDir(directory_).filePath(clip.idText() + QStringLiteral(".jpg"));
}

QString ClipStore::indexPath() const {
    return QDir(directory_).filePath(QStringLiteral("index.json"));
}

Result<Clip, LibraryError> ClipStore::add(const QString& source, const Recording& recording) {
    Clip clip{
        .id = QUuid::createUuid(),
        .name = recording.name,
        .created = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC),
        .duration = recording.duration,
        .hasBackground = recording.hasBackground,
        .zoom = recording.zoom,
        .backgroundImage = recording.backgroundImage,
        .backgroundBlur = recording.backgroundBlur,
        .backgroundFraming = recording.backgroundFraming,
    };
    if (!clip.numbersFinite() || !clip.durationPlausible())
        return LibraryError::invalidNumber();
    if (auto moved = moveFile(source, videoPath(clip)); !moved)
        return moved.error();
    clips_.insert(clips_.begin(), clip);
    if (auto saved = save(); !saved)
        return saved.error();
    return clip;
}

Result<void, LibraryError> ClipStore::rename(const QUuid& id, const QString& name) {
    const auto found =
        std::find_if(clips_.begin(), clips_.end(), [&](const Clip& clip) { return clip.id == id; });
    if (found == clips_.end())
        return {};
    QString previous = std::exchange(found->name, name);
    auto saved = save();
    if (!saved)
        found->name = std::move(previous);
    return saved;
}

Result<void, LibraryError> ClipStore::trash(const Clip& clip) {
    if (auto taken = trash_.take(videoPath(clip)); !taken)
        return taken;
    QFile::remove(thumbnailPath(clip));
    std::erase_if(clips_, [&](const Clip& other) { return other.id == clip.id; });
    return save();
}

QFuture<Result<void, LibraryError>> ClipStore::makeThumbnail(const Clip& clip) const {
    return runInBackground(
        [movie = videoPath(clip), out = thumbnailPath(clip), duration = clip.duration] {
            auto written = writeThumbnail(movie, duration, out);
            // The clip may have been trashed while its picture was made; trashing moves the
            // movie before it deletes the thumbnail, so a movie gone now means the thumbnail
            // would stay behind alone.
            if (written && !QFileInfo::exists(movie))
                QFile::remove(out);
            return written;
        });
}

Result<void, LibraryError> ClipStore::writeThumbnail(const QString& movie, double duration,
                                                     const QString& out) {
    return writeMovieStill(movie, duration * 0.5, QSize(480, 480), 0.8, out);
}

Result<void, LibraryError> ClipStore::save() const {
    const QString path = indexPath();
    const auto bytes = ClipIndex::encode(clips_);
    if (!bytes)
        return LibraryError::unknownWrite(path);
    return DurableFile::write(path, *bytes, QStringLiteral("elmenteni a fájlt"));
}

}  // namespace tavorix
