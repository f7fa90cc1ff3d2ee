/*
 * Keeps the list of background files, the chosen background and the framing of each picture, and
 * brings them to the engine. A background is known by its id, which is its file name, or "none" or
 * "blur"; paths are found again through the list. Adding and deleting refresh that list first and
 * then go through `setBackground`, while framing changes are stored and go through `applyFraming`.
 * The choice and the framings are written to the settings as they change.
 */
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "model/AppModel.h"
#include "model/PersistedSettings.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

// Goes by the file name alone and does not read the content. "a.webm" is taken as a video, while
// "a.gif" is an image and takes the still picture's way.
bool isVideoFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.name().startsWith("video/");
}

// Only the last suffix counts, in any case: "beach.MOV" is a video, "beach.mp4" is not.
bool isVideoBackground(const QString& id) {
    return QFileInfo(id).suffix().toLower() == "mov";
}

}  // namespace

// Has to run before a newly added id is chosen: `backgroundPath` searches only this list, and an
// id it cannot find ends as "blur".
void AppModel::refreshBackgrounds() {
    QStringList paths;
    const QDir directory(backgroundStore_->directory());
    for (const QString& name : backgroundStore_->items())
        paths << directory.filePath(name);
    setBackgrounds(paths);
}

std::optional<QString> AppModel::backgroundPath(const QString& id) const {
    for (const QString& path : backgrounds_) {
        if (QFileInfo(path).fileName() == id)
            return path;
    }
    return std::nullopt;
}

// In loop mode a clip with its own background comes first, so editing then changes the clip's
// image and not the chosen background. "none" and "blur" have no picture to frame.
std::optional<QString> AppModel::editableBackground() const {
    const auto selected = clips_->selectedClip();
    if (loop_->mode() == SourceMode::loop && selected && selected->hasBackground.value_or(false))
        return loop_->clipImageID();
    if (backgroundID_ == "none" || backgroundID_ == "blur")
        return std::nullopt;
    return backgroundID_;
}

bool AppModel::clipDiffers() const {
    return loop_->clipDiffers();
}

// A picture without an entry has the default framing; `setFraming` relies on this when it erases
// entries.
Framing AppModel::framing() const {
    const auto editable = editableBackground();
    if (!editable)
        return {};
    const auto found = framings_.find(*editable);
    return found != framings_.end() ? found->second : Framing();
}

void AppModel::setBackground(const QString& requested) {
    // A copy, because a picture that cannot be loaded turns the id into "blur" below, and that is
    // what gets published and stored.
    QString id = requested;
    recording_->backgroundChosen(backgroundID_, id);
    backgroundImage_.reset();
    backgroundVideo_.reset();
    // Stops a video still being opened for the previous choice from replacing the new background
    // when it arrives late.
    Task::cancel(videoTask_);
    if (id == "none") {
        engine_->setBackground(Background::none());
    } else if (id == "blur") {
        engine_->setBackground(Background::blurred(settingsModel_->blurStrength()));
    } else {
        const auto path = backgroundPath(id);
        std::optional<Image> still =
            path ? BackgroundStore::load(BackgroundStore::still(*path)) : std::nullopt;
        if (still) {
            backgroundImage_ = still;
            // Shown at once for a video as well, so there is a picture while the video opens, and
            // one that stays if it fails.
            engine_->setBackground(Background::still(prepared(*still, id)));
            if (isVideoBackground(id)) {
                auto task = Task::replace(videoTask_);
                const auto found = framings_.find(id);
                openBackdrop_(*path, settingsModel_->imageBlur(),
                              found != framings_.end() ? found->second : Framing())
                    .then(this, [this, task, id](VideoBackdrop::Result result) {
                        if (task->isCancelled())
                            return;
                        if (!result) {
                            setError(QString::fromUtf8("A videó háttér nem játszható le, az első "
                                                       "képkockája marad: ") +
                                     result.error().description);
                            return;
                        }
                        // Blur and framing may have been changed while the video was opening, so
                        // the current values are set again before it is shown.
                        const auto framing = framings_.find(id);
                        (*result)->set(settingsModel_->imageBlur(),
                                       framing != framings_.end() ? framing->second : Framing());
                        backgroundVideo_ = *result;
                        engine_->setBackground(Background::moving(backgroundVideo_));
                    });
            }
        } else {
            engine_->setBackground(Background::blurred(settingsModel_->blurStrength()));
            id = "blur";
        }
    }
    setBackgroundID(id);
    settings_->setValue(Key::background, id);
}

// Falls back in steps: the folder used last if it still exists, then the pictures folder, then
// home.
QString AppModel::backgroundFolder() const {
    const auto last = settings_->value(Key::backgroundFolder);
    if (last && QFileInfo(last->toString()).isDir())
        return last->toString();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void AppModel::addBackground() {
    Desktop::FileRequest request;
    request.message =
        QString::fromUtf8("Válassz képet vagy videót (a videóból legfeljebb 3 perc kerül be)");
    request.button = QString::fromUtf8("Hozzáadás");
    request.filterName = QString::fromUtf8("Képek és videók");
    request.patterns = {"*.jpg",  "*.jpeg", "*.png", "*.heic", "*.webp", "*.bmp",  "*.gif", "*.tif",
                        "*.tiff", "*.mov",  "*.mp4", "*.m4v",  "*.mkv",  "*.webm", "*.avi"};
    request.folder = backgroundFolder();
    const auto file = desktop_->chooseFile(request);
    if (!file || file->isEmpty())
        return;
    // Remembered before the file is tried, so the next dialog opens there even if this file is
    // refused.
    settings_->setValue(Key::backgroundFolder, QFileInfo(*file).absolutePath());
    addBackgroundFile(*file);
}

void AppModel::addBackgroundFile(const QString& file) {
    if (file.isEmpty())
        return;
    if (isVideoFile(file)) {
        setIsAddingVideo(true);
        // A fresh source for each import, since a stop once requested cannot be taken back.
        videoImport_ = std::stop_source();
        backgroundStore_->addVideo(file, {}, videoImport_.get_token())
            .then(this, [this](Result<QString, LibraryError> added) {
                // From here on `cancelAddingVideo` has nothing to stop and does nothing.
                videoImport_ = std::stop_source(std::nostopstate);
                if (added) {
                    refreshBackgrounds();
                    // A video can finish importing during a countdown or a recording. It then only
                    // joins the list, and the background in use stays.
                    if (recording_->phase().is(Phase::Kind::Idle))
                        setBackground(QFileInfo(*added).fileName());
                } else if (added.error().kind != LibraryError::Kind::cancelled) {
                    // A cancelled import ends without a message, as the user asked for it.
                    setError(QString::fromUtf8("A videó nem használható: ") +
                             added.error().description);
                }
                setIsAddingVideo(false);
            });
        return;
    }
    auto added = backgroundStore_->add(file);
    if (!added) {
        setError(QString::fromUtf8("A kép nem használható: ") + added.error().description);
        return;
    }
    refreshBackgrounds();
    setBackground(QFileInfo(*added).fileName());
}

// Only asks for the stop. The adding flag stays up until the import's continuation has run.
void AppModel::cancelAddingVideo() {
    videoImport_.request_stop();
}

void AppModel::deleteBackground(const QString& path) {
    const QString id = QFileInfo(path).fileName();
    if (const auto trashed = backgroundStore_->trash(path); !trashed) {
        reportLibraryError(trashed.error());
        // A path the library does not hold names none of its backgrounds.
        if (trashed.error().kind == LibraryError::Kind::notInLibrary)
            return;
    }
    refreshBackgrounds();
    auto framings = framings_;
    framings.erase(id);
    setFramings(std::move(framings));
    storeFramings();
    // The loaded clip may use this picture even when it is not the chosen background, so the two
    // are checked separately.
    if (loop_->clipImageID() == id)
        loop_->loadClip();
    if (backgroundID_ == id)
        setBackground("blur");
}

void AppModel::setFraming(double zoom, double x, double y) {
    setFraming(Framing(zoom, x, y));
}

// Ignored when there is nothing to edit, during a countdown or recording, and when nothing would
// change, which spares a write to the settings.
void AppModel::setFraming(const Framing& framing) {
    const auto editable = editableBackground();
    if (!editable || !recording_->phase().is(Phase::Kind::Idle) || framing == this->framing())
        return;
    auto framings = framings_;
    // The map holds only framings that differ from the default: going back to the default removes
    // the entry.
    if (framing == Framing())
        framings.erase(*editable);
    else
        framings[*editable] = framing;
    setFramings(std::move(framings));
    storeFramings();
    applyFraming();
}

void AppModel::storeFramings() {
    settings_->setValue(Key::framings, PersistedSettings::encodeFramings(framings_));
}

void AppModel::applyFraming() {
    // The video is asked first because `backgroundImage_` is set for a video too, with its still.
    // The other order would put that still in place of the moving picture.
    if (backgroundVideo_) {
        const auto found = framings_.find(backgroundID_);
        backgroundVideo_->set(settingsModel_->imageBlur(),
                              found != framings_.end() ? found->second : Framing());
    } else if (backgroundImage_) {
        engine_->setBackground(Background::still(prepared(*backgroundImage_, backgroundID_)));
    }
    // The clip's image takes its framing from the same map, so it is prepared anew whichever
    // background is chosen.
    if (loop_->clipImage() && !loop_->clipImageID().isEmpty())
        engine_->setClipBackdrop(prepared(*loop_->clipImage(), loop_->clipImageID()),
                                 loop_->clipDiffers());
}

}  // namespace tavorix
