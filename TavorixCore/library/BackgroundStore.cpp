/*
 * Keeps a folder of background stills and videos in which the folder itself is the catalogue:
 * listing, membership checks and the choice of names all look at the disk. A store comes from
 * open, which prepares its folders first; imports then reserve a time stamp as the file name,
 * stills on the caller's thread and videos with their work on a pool thread. The static functions
 * need no store: they decode a still, render it framed and blurred through one shared renderer, or
 * compare a movie frame with candidate stills by edge signature.
 */
#include "library/BackgroundStore.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "base/AppIdentity.h"
#include "base/Mutex.h"
#include "imaging/exec/FrameRenderer.h"
#include "library/BackgroundTask.h"
#include "library/DurableFile.h"
#include "library/EdgeSignature.h"
#include "library/FillDecoder.h"
#include "library/JpegFile.h"
#include "library/MovieStill.h"
#include "library/PrivateFolder.h"
#include "library/VideoImport.h"
#include "library/WorkFolder.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

namespace {

// What `items` lists: stills and videos.
const QStringList listed{QStringLiteral("jpg"), QStringLiteral("mov")};

// The encoder's own default quality for stills.
constexpr double stillQuality = 0.75;

// Import names are milliseconds since 1970. Two imports in the same millisecond (or a clock
// that went back) would get the same name and the second would overwrite the first, so every
// name handed out is later than the previous one and not yet taken on disk.
qint64 reserveStamp(const QDir& directory, const QStringList& extensions) {
    // The lock and the last stamp are static, so all stores in the process share one sequence,
    // whatever their directory or extensions.
    static Mutex lock;
    static qint64 last TAVORIX_GUARDED_BY(lock) = 0;
    const MutexLock guard(lock);
    qint64 stamp = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
    const auto taken = [&](qint64 candidate) {
        return std::any_of(extensions.begin(), extensions.end(), [&](const QString& extension) {
            return QFileInfo::exists(
                directory.filePath(QString::number(candidate) + QLatin1Char('.') + extension));
        });
    };
    // With last at 1000 and the clock back at 998, the search starts at 1001; if that name exists
    // under one of the extensions, 1002 is tried next.
    while (taken(stamp))
        ++stamp;
    last = stamp;
    return stamp;
}

// The renderer every prepared still goes through, made once on first use.
struct SharedRenderer {
    Mutex lock;
    FrameRenderer renderer TAVORIX_GUARDED_BY(lock){BackgroundStore::size};
};

// The function-local static is constructed once even when several threads arrive together; the
// lock inside then lets one render run at a time.
SharedRenderer& sharedRenderer() {
    static SharedRenderer shared;
    return shared;
}

}  // namespace

QString BackgroundStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + QLatin1String(AppIdentity::name) + QStringLiteral("/Backgrounds");
}

Result<std::unique_ptr<BackgroundStore>, LibraryError> BackgroundStore::open(
    const std::optional<QString>& directory, Trash trash, const std::optional<QString>& work) {
    const QString path = directory.value_or(defaultDirectory());
    // The folder has to exist before leftovers are cleared from it, and each failure returns
    // before a store is constructed.
    if (auto made = PrivateFolder::make(path); !made)
        return LibraryError::fileSystem(QStringLiteral("létrehozni a mappát"), path, made.error());
    DurableFile::removeLeftovers(path);
    const QString workPath = work.value_or(WorkFolder::defaultPath(path));
    if (auto made = WorkFolder::make(workPath); !made)
        return made.error();
    return std::unique_ptr<BackgroundStore>(new BackgroundStore(path, std::move(trash), workPath));
}

QStringList BackgroundStore::filesWithExtensions(const QStringList& extensions) const {
    const QDir dir(directory_);
    QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks);
    // The suffix comparison is case-sensitive, so a file ending in .JPG is not listed.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& name) {
                                   return !extensions.contains(QFileInfo(name).suffix());
                               }),
                names.end());
    // Names are compared as text, which gives oldest first as long as the stamps have the same
    // number of digits.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

QStringList BackgroundStore::items() const {
    return filesWithExtensions(listed);
}

QStringList BackgroundStore::images() const {
    return filesWithExtensions({QStringLiteral("jpg")});
}

Result<QString, LibraryError> BackgroundStore::add(const QString& source) const {
    // Decoding comes before a name is reserved, so an unreadable source uses up no stamp and
    // touches nothing in the folder.
    const auto picture = decodeFilling(source, size);
    if (!picture)
        return LibraryError::corruptFile();

    const QDir dir(directory_);
    const QString name =
        QString::number(reserveStamp(dir, {QStringLiteral("jpg")})) + QStringLiteral(".jpg");
    const QString target = dir.filePath(name);
    // Written whole under a hidden name, synced and renamed, so a failed write leaves nothing.
    if (auto written = JpegFile::write(*picture, Rect::ofSize(size), target, stillQuality,
                                       QStringLiteral("elmenteni a képet"));
        !written) {
        return written.error();
    }
    return target;
}

QFuture<Result<QString, LibraryError>> BackgroundStore::addVideo(const QString& source,
                                                                 Progress progress,
                                                                 std::stop_token stop) const {
    // Reserved on the calling thread, so stamps follow the order of the calls and not the order in
    // which the pool runs them. Both extensions must be free because the movie and its poster
    // share the stamp.
    const qint64 stamp =
        reserveStamp(QDir(directory_), {QStringLiteral("mov"), QStringLiteral("jpeg")});
    // The job captures copies of the paths and not the store itself, so it does not depend on the
    // store staying alive.
    return runInBackground([source, directory = directory_, work = work_, stamp,
                            progress = std::move(progress), stop = std::move(stop)] {
        return importVideo(source, directory, work, stamp, progress, stop);
    });
}

bool BackgroundStore::holds(const QString& path) const {
    const QFileInfo file(path);
    if (!listed.contains(file.suffix()) || file.fileName().startsWith(QLatin1Char('.')))
        return false;
    // lstat looks at the entry itself, so a symbolic link fails the regular-file test even when it
    // points to a real still or video.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Resolving both folders lets different spellings of the same directory match.
    // canonicalFilePath is empty for a path that does not exist, and without the emptiness test
    // two missing folders would compare equal.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(directory_).canonicalFilePath();
}

Result<void, LibraryError> BackgroundStore::trash(const QString& path) const {
    if (!holds(path)) {
        return LibraryError::notInLibrary(QStringLiteral("a Kukába helyezni a fájlt"), path,
                                          QStringLiteral("ez nem a háttérkönyvtár saját fájlja"));
    }
    // The background goes first, so a failed move leaves a video together with its poster. The
    // result of removing the poster is not checked, and a missing one does not turn the call into
    // a failure.
    if (auto taken = trash_.take(path); !taken)
        return taken;
    if (QFileInfo(path).suffix() == QLatin1String("mov"))
        QFile::remove(still(path));
    return {};
}

QString BackgroundStore::still(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix() != QLatin1String("mov"))
        return path;
    // Cuts the three letters of the suffix and keeps the dot: 1000.mov becomes 1000.jpeg.
    return path.left(path.size() - 3) + QStringLiteral("jpeg");
}

std::optional<Image> BackgroundStore::load(const QString& path) {
    return decodeFilling(path, size);
}

Image BackgroundStore::prepared(const Image& image, double blur, const Framing& framing) {
    // Written as negated comparisons so that a NaN blur also counts as no blur.
    if (!(blur > 0) && !(framing.zoom() > 1))
        return image;
    Image result = framing.apply(image);
    if (blur > 0) {
        // Extending the edge pixels outward keeps the blur from mixing in transparency at the
        // border; the crop then brings the unbounded result back to the original extent. A blur of
        // 0.5 gives sigma 30, and anything above 1 is held at 60.
        result = result.clampedToExtent()
                     .gaussianBlurred(std::min(blur, 1.0) * 60)
                     .cropped(image.extent());
    }
    SharedRenderer& shared = sharedRenderer();
    const MutexLock guard(shared.lock);
    const auto pixels = shared.renderer.render(result);
    // If rendering fails, the caller still gets the framed and blurred image, just not reduced to
    // pixels.
    if (!pixels)
        return result;
    return Image::fromPixelBuffer(*pixels);
}

QFuture<std::optional<QString>> BackgroundStore::match(const QString& movie, double seconds,
                                                       const QStringList& candidates) {
    return runInBackground([=]() -> std::optional<QString> {
        const auto recognition = recognise(movie, seconds, candidates);
        if (!recognition || !recognition->best)
            return std::nullopt;
        return candidates[*recognition->best];
    });
}

std::optional<BackgroundStore::Recognition> BackgroundStore::recognise(
    const QString& movie, double seconds, const QStringList& candidates) {
    const auto opened = FFmpegMovie::open(movie);
    if (!opened)
        return std::nullopt;
    const auto frame = opened.value()->frame(movieTicks(seconds), QSize(480, 270));
    if (!frame)
        return std::nullopt;
    const auto reference = EdgeSignature::of(Image::fromPixelBuffer(*frame));
    if (!reference)
        return std::nullopt;

    Recognition recognition;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const auto picture = load(candidates[i]);
        const auto signature = picture ? EdgeSignature::of(*picture) : std::nullopt;
        if (!signature) {
            // The empty entry keeps scores parallel to candidates, so an index means the same in
            // both.
            recognition.scores.push_back(std::nullopt);
            continue;
        }
        const double score = reference->score(*signature);
        recognition.scores.push_back(score);
        // The strict comparison keeps the earliest on a tie: scores 9, 7, 7 select index 1.
        // Reading the best score is valid because best is set only after a score was stored at
        // that index.
        const bool better =
            !recognition.best || score < *recognition.scores[std::size_t(*recognition.best)];
        if (score < matchThreshold && better)
            recognition.best = i;
    }
    return recognition;
}

}  // namespace tavorix
