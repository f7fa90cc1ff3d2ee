/*
 * Steers the engine between the live picture and the loop, and loads the chosen clip in
 * asynchronous steps: open the player, find the background image, then hand both over in
 * finishLoad. Each load carries its own Task; starting another load cancels it, and the later
 * steps check for that before they touch any state. While the chosen clip is still loading, a
 * requested loop waits in mode_ until finishLoad passes it to the engine.
 */
#include "model/LoopModel.h"

#include <QFileInfo>
#include <cmath>

#include "library/BackgroundStore.h"
#include "model/Publishing.h"

namespace tavorix {

namespace {

constexpr double smoothFade_s = 0.5;
constexpr double blurTolerance = 0.005;

}  // namespace

LoopModel::LoopModel(Engine& engine, ClipStore& store, ClipListModel& clips,
                     SettingsModel& settings, ClipOpener openClip, Hooks hooks, QObject* parent)
    : QObject(parent),
      engine_(engine),
      store_(store),
      clips_(clips),
      settings_(settings),
      openClip_(std::move(openClip)),
      hooks_(std::move(hooks)) {}

LoopModel::~LoopModel() {
    Task::cancel(loadTask_);
}

void LoopModel::setModeValue(SourceMode mode) {
    publish(this, mode_, mode, &LoopModel::modeChanged);
}

void LoopModel::setClipImageID(const QString& id) {
    publish(this, clipImageID_, id, &LoopModel::clipImageIDChanged);
}

void LoopModel::play(const QString& id) {
    const auto chosen = clips_.clip(id);
    if (!chosen)
        return;
    setModeValue(SourceMode::loop);
    // Skipped for the clip already chosen, so playing it again does not reload it; applyMode still
    // loads it when the engine does not hold it.
    if (clips_.selectedClipID() != chosen->id)
        clips_.select(chosen->id);
    applyMode();
}

void LoopModel::setMode(SourceMode mode) {
    if (mode == mode_)
        return;
    if (mode == SourceMode::loop && !clips_.selectedClip())
        return;
    setModeValue(mode);
    applyMode();
}

void LoopModel::setMode(Mode::Kind mode) {
    setMode(Mode::source(mode));
}

void LoopModel::applyMode() {
    hooks_.updateCamera();
    // The engine is not told of the loop until the chosen clip is in. A load already running is
    // left alone, since finishLoad sets the mode at its end.
    if (mode_ == SourceMode::loop && loadedClipID_ != clips_.selectedClipID()) {
        if (!loadingClip_)
            loadClip();
        return;
    }
    engine_.setMode(mode_);
}

void LoopModel::toggleMode() {
    setMode(mode_ == SourceMode::loop ? SourceMode::live : SourceMode::loop);
}

void LoopModel::loadClip() {
    Task::cancel(loadTask_);
    // Forgetting the loaded clip first makes applyMode wait for this load, even when the same clip
    // is being loaded again.
    loadedClipID_.reset();
    const auto selected = clips_.selectedClip();
    loadingClip_ = selected.has_value();
    clipImage_.reset();
    setClipImageID({});
    if (!selected) {
        engine_.setClip({});
        return;
    }
    const Clip chosen = *selected;
    auto task = Task::replace(loadTask_);
    // With this as the context, the continuation runs on this object's thread and is dropped once
    // the object is gone.
    openClip_(store_.videoPath(chosen), settings_.smoothLoop() ? smoothFade_s : 0)
        .then(this, [this, task, chosen](ClipResult result) {
            if (task->isCancelled())
                return;
            if (!result) {
                // loadedClipID_ stays empty after a failure, so asking for the loop again starts a
                // new load.
                loadingClip_ = false;
                hooks_.report(QString::fromUtf8("A klip nem játszható le: ") +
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
            const QStringList backgrounds = hooks_.backgrounds();
            for (const QString& path : backgrounds) {
                // An image named in the clip is matched by file name alone, whatever its folder;
                // without a hit, the stills are compared with the movie instead.
                if (chosen.backgroundImage &&
                    QFileInfo(path).fileName() == *chosen.backgroundImage) {
                    finishLoad(task, chosen, player, path);
                    return;
                }
            }
            QStringList stills;
            for (const QString& path : backgrounds) {
                if (QFileInfo(path).suffix().toLower() != "mov")
                    stills << path;
            }
            // Half the duration is passed along, so a clip of 6 seconds is matched with 3.
            BackgroundStore::match(store_.videoPath(chosen), chosen.duration * 0.5, stills)
                .then(this, [this, task, chosen, player](std::optional<QString> found) {
                    finishLoad(task, chosen, player, found);
                });
        });
}

void LoopModel::finishLoad(const std::shared_ptr<Task>& task, const Clip& chosen,
                           std::shared_ptr<PictureSource> player,
                           const std::optional<QString>& image) {
    // Checked again because the match is asynchronous too, and a newer load may have begun
    // meanwhile.
    if (task->isCancelled())
        return;
    clipImage_ = image ? BackgroundStore::load(*image) : std::nullopt;
    // Set before the backdrop is prepared, since clipDiffers reads clipImageID_ and takes an empty
    // one as no difference. An image that fails to load leaves it empty.
    setClipImageID(image && clipImage_ ? QFileInfo(*image).fileName() : QString());
    Engine::LoadedClip loaded;
    loaded.player = std::move(player);
    loaded.hasBackground = chosen.hasBackground.value_or(false);
    if (clipImage_ && !clipImageID_.isEmpty())
        loaded.backdrop = hooks_.prepared(*clipImage_, clipImageID_);
    loaded.replacesBackground = clipDiffers();
    loaded.zoom = chosen.zoom.value_or(1.0);
    // The clip goes in before the mode, which may be a loop that was waiting for it.
    engine_.setClip(std::move(loaded));
    loadedClipID_ = chosen.id;
    loadingClip_ = false;
    engine_.setMode(mode_);
}

void LoopModel::applyBackdrop() {
    // Starts from the unprepared picture, so a new blur is not laid over an earlier one.
    if (clipImage_ && !clipImageID_.isEmpty())
        engine_.setClipBackdrop(hooks_.prepared(*clipImage_, clipImageID_), clipDiffers());
}

bool LoopModel::clipDiffers() const {
    const auto selected = clips_.selectedClip();
    if (!selected || clipImageID_.isEmpty())
        return false;
    // Blurs within the tolerance count as equal: 0.304 against a recorded 0.3 does not differ,
    // 0.31 does. A clip with no recorded blur counts as 0.
    if (std::abs(settings_.imageBlur() - selected->backgroundBlur.value_or(0)) > blurTolerance)
        return true;
    return hooks_.framing(clipImageID_) != selected->backgroundFraming.value_or(Framing());
}

}  // namespace tavorix
