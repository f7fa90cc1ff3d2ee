#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "capture/CameraCapture.h"
#include "capture/ClipLimits.h"
#include "model/AppModel.h"

#include "library/ClipName.h"
#include "library/RecordingRecovery.h"
#include "model/PersistedSettings.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

constexpr double smoothFade_s = 0.5;
constexpr double blurTolerance = 0.005;

}  // namespace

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
        store_->makeThumbnail(clip).then(this, [this](std::optional<LibraryError>) {
            if (clips_)
                clips_->thumbnailMade();
        });
    }
    if (recovered.failure)
        tell(RecordingModel::keptAt(recovered.failure->description, recovered.kept.front()));
}

// Recording.

RecordingModel::Backdrop AppModel::noteBackdrop() const {
    RecordingModel::Backdrop backdrop;
    backdrop.hasBackground = backgroundID_ != "none";
    backdrop.zoom = settingsModel_->zoom();
    const bool still = backgroundImage_ && !backgroundVideo_ &&
                       QFileInfo(backgroundID_).suffix().toLower() != "mov";
    backdrop.image = still ? std::optional(backgroundID_) : std::nullopt;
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
        recording.backgroundBlur = settingsModel_->imageBlur();
        const auto found = framings_.find(*backdrop.image);
        if (found != framings_.end())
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
    if (mode_ == SourceMode::live)
        clips_->select(added->id);
    store_->makeThumbnail(*added).then(
        this, [this](std::optional<LibraryError>) { clips_->thumbnailMade(); });
}

// Clips.

void AppModel::play(const QString& id) {
    const auto chosen = clips_->clip(id);
    if (!chosen)
        return;
    setModeValue(SourceMode::loop);
    if (clips_->selectedClipID() != chosen->id)
        clips_->select(chosen->id);
    applyMode();
}

void AppModel::setMode(SourceMode mode) {
    if (mode == mode_)
        return;
    if (mode == SourceMode::loop && !clips_->selectedClip())
        return;
    setModeValue(mode);
    applyMode();
}

void AppModel::setMode(const QString& mode) {
    if (const auto value = sourceModeTable.fromRaw(mode.toStdString()))
        setMode(*value);
}

void AppModel::applyMode() {
    cameras_->updateCamera();
    if (mode_ == SourceMode::loop && loadedClipID_ != clips_->selectedClipID()) {
        if (!loadingClip_)
            loadClip();
        return;
    }
    engine_->setMode(mode_);
}

void AppModel::toggleMode() {
    setMode(mode_ == SourceMode::loop ? SourceMode::live : SourceMode::loop);
}

void AppModel::loadClip() {
    Task::cancel(loadTask_);
    loadedClipID_.reset();
    const auto selected = clips_->selectedClip();
    loadingClip_ = selected.has_value();
    clipImage_.reset();
    setClipImageID({});
    if (!selected) {
        engine_->setClip({});
        return;
    }
    const Clip chosen = *selected;
    auto task = Task::replace(loadTask_);
    openClip_(store_->videoPath(chosen), settingsModel_->smoothLoop() ? smoothFade_s : 0)
        .then(this, [this, task, chosen](ClipResult result) {
            if (task->isCancelled())
                return;
            if (!result) {
                loadingClip_ = false;
                setError(QString::fromUtf8("A klip nem játszható le: ") +
                         result.error().description);
                if (mode_ == SourceMode::loop) {
                    setModeValue(SourceMode::live);
                    applyMode();
                }
                return;
            }
            std::shared_ptr<PictureSource> player = *result;
            if (!chosen.hasBackground.value_or(false)) {
                finishLoad(task, chosen, player, std::nullopt);
                return;
            }
            for (const QString& path : backgrounds_) {
                if (chosen.backgroundImage &&
                    QFileInfo(path).fileName() == *chosen.backgroundImage) {
                    finishLoad(task, chosen, player, path);
                    return;
                }
            }
            QStringList stills;
            for (const QString& path : backgrounds_) {
                if (QFileInfo(path).suffix().toLower() != "mov")
                    stills << path;
            }
            BackgroundStore::match(store_->videoPath(chosen), chosen.duration * 0.5, stills)
                .then(this, [this, task, chosen, player](std::optional<QString> found) {
                    finishLoad(task, chosen, player, found);
                });
        });
}

void AppModel::finishLoad(const std::shared_ptr<Task>& task, const Clip& chosen,
                          std::shared_ptr<PictureSource> player,
                          const std::optional<QString>& image) {
    if (task->isCancelled())
        return;
    clipImage_ = image ? BackgroundStore::load(*image) : std::nullopt;
    setClipImageID(image && clipImage_ ? QFileInfo(*image).fileName() : QString());
    Engine::LoadedClip loaded;
    loaded.player = std::move(player);
    loaded.hasBackground = chosen.hasBackground.value_or(false);
    if (clipImage_ && !clipImageID_.isEmpty())
        loaded.backdrop = prepared(*clipImage_, clipImageID_);
    loaded.replacesBackground = clipDiffers();
    loaded.zoom = chosen.zoom.value_or(1.0);
    engine_->setClip(std::move(loaded));
    loadedClipID_ = chosen.id;
    loadingClip_ = false;
    engine_->setMode(mode_);
}

bool AppModel::clipDiffers() const {
    const auto selected = clips_->selectedClip();
    if (!selected || clipImageID_.isEmpty())
        return false;
    if (std::abs(settingsModel_->imageBlur() - selected->backgroundBlur.value_or(0)) >
        blurTolerance)
        return true;
    const auto found = framings_.find(clipImageID_);
    const Framing now = found != framings_.end() ? found->second : Framing();
    return now != selected->backgroundFraming.value_or(Framing());
}

}  // namespace tavorix
