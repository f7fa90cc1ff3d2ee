#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "base/Result.h"
#include "imaging/recipe/Framing.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"
#include "library/LibraryError.h"
#include "library/Trash.h"

namespace tavorix {

// The user's own backgrounds, each stored at the output size: stills as <ms>.jpg, videos as
// <ms>.mov (30 fps, at most maxVideoSeconds) with their poster <ms>.jpeg, where <ms> is the
// import time in milliseconds since 1970. A background's id is its file name.
// Queue: the main thread. addVideo and match run their work on pool threads, where they touch
// only files and their own objects; prepared may be called from any thread.
class BackgroundStore {
public:
    static constexpr double maxVideoSeconds = 180;
    static constexpr Size size = outputSize;
    // Called on the import's own thread with the part done, 0…1, rising.
    using Progress = std::function<void(double fraction)>;

    // <user data directory>/Tavorix/Backgrounds, beside the clip library.
    static QString defaultDirectory();

    // Opens the library in `directory` (the default directory when none), creating it with
    // its parents when missing, each its user's alone (0700). Trashed backgrounds go to `trash`.
    // Video imports are made in the private folder `work` (the work folder's default place for
    // this library when none), made 0700 when missing.
    static Result<std::unique_ptr<BackgroundStore>, LibraryError> open(
        const std::optional<QString>& directory = std::nullopt, Trash trash = Trash::user(),
        const std::optional<QString>& work = std::nullopt);

    const QString& directory() const { return directory_; }
    const QString& workDirectory() const { return work_; }

    // Every still and video (.jpg and .mov, exactly), by file name: oldest first. Posters,
    // hidden files and symbolic links are left out; an unreadable directory lists nothing.
    QStringList items() const;
    // Every still (.jpg).
    QStringList images() const;

    // Imports a still: upright, filling the output size, written as an sRGB JPEG. A file that is
    // not an image fails with the corrupt-file error and leaves nothing behind.
    Result<QString, LibraryError> add(const QString& source) const;

    // Imports a video as a background: its first maxVideoSeconds, upright, filling the output
    // size at 30 fps, H.264 without audio, with its poster. A movie without a video track or not
    // longer than 0.5 s fails with the corrupt-file error. The temporary export never stays.
    // A stop requested on `stop` ends the import within a frame with the cancelled error,
    // adding nothing.
    QFuture<Result<QString, LibraryError>> addVideo(const QString& source, Progress progress = {},
                                                    std::stop_token stop = {}) const;

    // Moves a background to the store's trash; a video's poster is deleted with it. Only what
    // `items` lists can go: any other path (outside the directory once resolved, a link, not a
    // still or video) fails with the not-in-library error and nothing is touched.
    Result<void, LibraryError> trash(const QString& path) const;

    // The picture that stands for a background: a video's poster, a still itself.
    static QString still(const QString& path);
    // A still decoded and filling the output size; none on any failure.
    static std::optional<Image> load(const QString& path);
    // The still framed and blurred (blur 0…1, sigma up to 60), rendered once into pixels so
    // that nothing is recomputed per frame; the very same image when there is nothing to do.
    static Image prepared(const Image& image, double blur, const Framing& framing);

    // Which of `candidates` (stills) is the background visible in `movie` at `seconds`: the one
    // whose edge signature is closest to that frame's, with a score below 14; the earliest on a
    // tie. None when the frame cannot be read or nothing is close enough; unreadable candidates
    // are passed over.
    static QFuture<std::optional<QString>> match(const QString& movie, double seconds,
                                                 const QStringList& candidates);
    // What match decides on, worked out on the caller's thread: each candidate's score (mean
    // absolute difference of the signatures, 0…255; none when it was passed over) and the index
    // of the match. None when the frame cannot be read.
    struct Recognition {
        std::vector<std::optional<double>> scores;
        std::optional<qsizetype> best;
    };
    static std::optional<Recognition> recognise(const QString& movie, double seconds,
                                                const QStringList& candidates);
    static constexpr double matchThreshold = 14;

    BackgroundStore(const BackgroundStore&) = delete;
    BackgroundStore& operator=(const BackgroundStore&) = delete;

private:
    BackgroundStore(QString directory, Trash trash, QString work)
        : directory_(std::move(directory)), trash_(std::move(trash)), work_(std::move(work)) {}
    QStringList filesWithExtensions(const QStringList& extensions) const;
    // Whether `path` is one of `items`: a regular file of the directory with its extension.
    bool holds(const QString& path) const;

    const QString directory_;
    const Trash trash_;
    const QString work_;
};

}  // namespace tavorix
