#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "imaging/Image.h"
#include "imaging/Size.h"
#include "library/Framing.h"
#include "library/LibraryError.h"
#include "library/LibraryResult.h"

namespace tavorix {

// The user's own backgrounds, each stored at the output size: stills as <ms>.jpg, videos as
// <ms>.mov (30 fps, at most maxVideoSeconds) with their poster <ms>.jpeg, where <ms> is the
// import time in milliseconds since 1970. A background's id is its file name.
// Queue: the main thread. addVideo and match run their work on pool threads, where they touch
// only files and their own objects; prepared may be called from any thread.
class BackgroundStore {
public:
    static constexpr double maxVideoSeconds = 180;
    static constexpr Size size{1920, 1080};
    // Called on the import's own thread with the part done, 0…1, rising.
    using Progress = std::function<void(double fraction)>;

    // <user data directory>/Tavorix/Backgrounds, beside the clip library.
    static QString defaultDirectory();

    // Opens the library in `directory` (the default directory when none), creating it with
    // its parents when missing.
    static LibraryResult<std::unique_ptr<BackgroundStore>> open(
        const std::optional<QString>& directory = std::nullopt);

    const QString& directory() const { return directory_; }

    // Every still and video (.jpg and .mov, exactly), by file name: oldest first. Posters and
    // hidden files are left out; an unreadable directory lists nothing.
    QStringList items() const;
    // Every still (.jpg).
    QStringList images() const;

    // Imports a still: upright, filling the output size, written as an sRGB JPEG. A file that is
    // not an image fails with the corrupt-file error and leaves nothing behind.
    LibraryResult<QString> add(const QString& source) const;

    // Moves a background to the user's trash; a video's poster is deleted with it.
    std::optional<LibraryError> trash(const QString& path) const;

    // The picture that stands for a background: a video's poster, a still itself.
    static QString still(const QString& path);
    // A still decoded and filling the output size; none on any failure.
    static std::optional<Image> load(const QString& path);
    // The still framed and blurred (blur 0…1, sigma up to 60), rendered once into pixels so
    // that nothing is recomputed per frame; the very same image when there is nothing to do.
    static Image prepared(const Image& image, double blur, const Framing& framing);

    BackgroundStore(const BackgroundStore&) = delete;
    BackgroundStore& operator=(const BackgroundStore&) = delete;

private:
    explicit BackgroundStore(QString directory) : directory_(std::move(directory)) {}
    QStringList filesWithExtensions(const QStringList& extensions) const;

    const QString directory_;
};

}  // namespace tavorix
