/*
 * Opens the two libraries, builds the models around one engine and joins them through hooks, then
 * starts the picture. What can fail is done in `create`, before an object exists; the constructor
 * makes the models and queues `launch` for the event loop. The hooks capture `this` and look a
 * model up only when called, so a model can reach one made after it, but must not call such a hook
 * before that model exists.
 */
#include "model/AppModel.h"

#include <QDir>
#include <QPromise>
#include <QTimer>
#include <cstdio>

#include "capture/CameraCapture.h"
#include "capture/ClipLimits.h"
#include "model/PersistedSettings.h"
#include "model/Publishing.h"
#include "playback/LoopPlayer.h"

namespace tavorix {

namespace {

// Turns a call that answers through a callback into a future. The promise is shared because
// std::function needs a copyable callable and QPromise can only be moved; the callback's copies
// keep it alive until the answer comes. `start` has to call back once at most, as the first answer
// finishes the future.
template <class Value>
QFuture<Value> futureOf(std::function<void(std::function<void(Value)>)> start) {
    auto promise = std::make_shared<QPromise<Value>>();
    QFuture<Value> future = promise->future();
    promise->start();
    start([promise](Value value) {
        promise->addResult(std::move(value));
        promise->finish();
    });
    return future;
}

AppModel::ClipOpener defaultClipOpener(MediaClock::Source clock) {
    return [clock](const QString& path, double fade) {
        // Capturing by reference is enough here, since `futureOf` runs this lambda before it
        // returns. `done` is copied into the inner callback, which may outlive the call.
        return futureOf<AppModel::ClipResult>([&](auto done) {
            LoopPlayer::create(
                path, fade,
                [done](LoopPlayer::Result result) {
                    // A failure travels as the future's value, so the receiver looks into the
                    // result and not for an exception.
                    if (!result) {
                        done(result.error());
                        return;
                    }
                    done(std::shared_ptr<PictureSource>(std::move(result).value()));
                },
                clock);
        });
    };
}

AppModel::BackdropOpener defaultBackdropOpener(MediaClock::Source clock) {
    return [clock](const QString& path, double blur, Framing framing) {
        return futureOf<VideoBackdrop::Result>(
            [&](auto done) { VideoBackdrop::create(path, blur, framing, done, clock); });
    };
}

}  // namespace

Result<std::unique_ptr<AppModel>, AppModel::OpenFailure> AppModel::create(Parts parts,
                                                                          QObject* parent) {
    // Q_ASSERT is compiled out of release builds, so the caller has to keep this rule.
    Q_ASSERT(parts.desktop);
    // Serves both libraries, so the directory in the details is what tells them apart. It uses
    // `parts.desktop` by reference and therefore has to be called before `parts` is moved into the
    // constructor.
    const auto failed = [&](const QString& directory, const QString& reason) {
        OpenFailure failure{QString::fromUtf8("A klipkönyvtár nem nyitható meg"),
                            directory + QStringLiteral("\n\n") + reason};
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(failure.message), qPrintable(directory),
                     qPrintable(reason));
        std::fflush(stderr);
        parts.desktop->alert(failure.message, failure.details);
        return failure;
    };
    const QString clipDirectory =
        parts.clipDirectory.isEmpty() ? ClipStore::defaultDirectory() : parts.clipDirectory;
    const Trash trash =
        parts.trashDirectory.isEmpty() ? Trash::user() : Trash::inFolder(parts.trashDirectory);
    auto clipStore = ClipStore::open(clipDirectory, trash);
    if (!clipStore)
        return failed(clipDirectory, clipStore.error().description);
    const QString backgroundDirectory = parts.backgroundDirectory.isEmpty()
                                            ? BackgroundStore::defaultDirectory()
                                            : parts.backgroundDirectory;
    // Filled in while `parts.engine` is still whole: the constructor moves it into the engine, and
    // the clock is read from it here.
    if (!parts.openClip)
        parts.openClip = defaultClipOpener(parts.engine.clock);
    if (!parts.openBackdrop)
        parts.openBackdrop = defaultBackdropOpener(parts.engine.clock);
    // Written back into `parts`, so that the background store and the constructor work with the
    // same folder. It derives from the resolved clip directory, not from the possibly empty one
    // passed in.
    if (parts.recordingDirectory.isEmpty())
        parts.recordingDirectory = WorkFolder::defaultPath(clipDirectory);
    auto backgroundStore =
        BackgroundStore::open(backgroundDirectory, trash, parts.recordingDirectory);
    if (!backgroundStore)
        return failed(backgroundDirectory, backgroundStore.error().description);
    // Plain `new`, as std::make_unique cannot reach the private constructor.
    return std::unique_ptr<AppModel>(new AppModel(std::move(parts), std::move(clipStore).value(),
                                                  std::move(backgroundStore).value(), parent));
}

AppModel::AppModel(Parts parts, std::unique_ptr<ClipStore> store,
                   std::unique_ptr<BackgroundStore> backgroundStore, QObject* parent)
    : QObject(parent),
      desktop_(std::move(parts.desktop)),
      settings_(parts.settings ? std::move(parts.settings) : SettingsStore::system()),
      clock_(parts.clock ? std::move(parts.clock) : ModelClock::system()),
      recordingDirectory_(parts.recordingDirectory),
      engine_(std::make_unique<Engine>(std::move(parts.engine))),
      store_(std::move(store)),
      backgroundStore_(std::move(backgroundStore)) {
    const auto report = [this](const QString& text) { setError(text); };
    // Read once, before any model exists, so that all of them start from the same stored values.
    const PersistedSettings stored = PersistedSettings::read(*settings_);

    SettingsModel::Hooks settingsHooks;
    settingsHooks.reloadClip = [this] { loop_->loadClip(); };
    settingsHooks.updateCamera = [this] { camera_->updateCamera(); };
    settingsHooks.blurStrengthChanged = [this](double strength) {
        backgrounds_->blurStrengthChanged(strength);
    };
    settingsHooks.imageBlurSet = [this] { backgrounds_->applyFraming(); };
    settingsModel_ =
        std::make_unique<SettingsModel>(*settings_, stored, *engine_, std::move(settingsHooks));
    effects_ = std::make_unique<EffectsModel>(*engine_);
    output_ = std::make_unique<OutputModel>(*engine_, *clock_);

    // Several of these hooks name the camera and background models, which are made further down.
    RecordingModel::Hooks recordingHooks;
    recordingHooks.canRecord = [this] { return camera_->canRecord(); };
    recordingHooks.seconds = [this] { return settingsModel_->seconds(); };
    recordingHooks.updateCamera = [this] { camera_->updateCamera(); };
    recordingHooks.noteBackdrop = [this] { return noteBackdrop(); };
    recordingHooks.keep = [this](const ClipRecorder::Saved& take,
                                 const RecordingModel::Backdrop& backdrop) {
        keep(take, backdrop);
    };
    recordingHooks.report = report;
    recordingHooks.stopImports = [this] { backgrounds_->cancelAddingVideo(); };
    recording_ = std::make_unique<RecordingModel>(*engine_, *desktop_, *clock_, recordingDirectory_,
                                                  std::move(recordingHooks));

    CameraModel::Hooks cameraHooks;
    cameraHooks.demand = [this] { return cameraDemand(); };
    cameraHooks.lost = [this] {
        // A countdown is dropped too: a recording started without its camera would never
        // receive a frame, so never end.
        const Phase phase = recording_->phase();
        // The limit itself counts as long enough: a take of exactly `minSeconds` is finished and
        // kept, a shorter one is discarded.
        if (phase.is(Phase::Kind::Recording) && recording_->elapsed() >= ClipLimits::minSeconds)
            recording_->finishRecording();
        else if (phase.is(Phase::Kind::Recording) || phase.is(Phase::Kind::Countdown))
            recording_->discardRecording();
    };
    cameraHooks.report = report;
    camera_ = std::make_unique<CameraModel>(*engine_, *settings_, stored.cameraID,
                                            std::move(cameraHooks));

    // Told once: the next opening reads the rebuilt index.
    if (const auto& copy = store_->damagedIndex())
        error_ = ClipStore::rebuiltNotice(*copy);
    // Comes before the clip list is made, so clips recovered from the work folder are already in
    // the store when the list first sees it.
    openWorkFolder();

    ClipListModel::Hooks clipHooks;
    clipHooks.loadClip = [this] { loop_->loadClip(); };
    clipHooks.selectedDeleted = [this] {
        loop_->setModeValue(SourceMode::live);
        loop_->applyMode();
    };
    clipHooks.report = report;
    // Made before the loop model, which takes a reference to it.
    clips_ = std::make_unique<ClipListModel>(*store_, *settings_, *desktop_, stored.selectedClip,
                                             std::move(clipHooks));

    LoopModel::Hooks loopHooks;
    loopHooks.updateCamera = [this] { camera_->updateCamera(); };
    loopHooks.backgrounds = [this] { return backgrounds_->backgrounds(); };
    loopHooks.framing = [this](const QString& id) { return backgrounds_->framingOf(id); };
    loopHooks.prepared = [this](const Image& image, const QString& id) {
        return backgrounds_->prepared(image, id);
    };
    loopHooks.report = report;
    loop_ = std::make_unique<LoopModel>(*engine_, *store_, *clips_, *settingsModel_,
                                        std::move(parts.openClip), std::move(loopHooks));

    BackgroundModel::Hooks backgroundHooks;
    backgroundHooks.idle = [this] { return recording_->phase().is(Phase::Kind::Idle); };
    backgroundHooks.chosen = [this](const QString& previous, const QString& chosen) {
        recording_->backgroundChosen(previous, chosen);
    };
    // Gives an image only in loop mode with a selected clip that is known to have a background; an
    // unset `hasBackground` counts as no.
    backgroundHooks.loopedImage = [this]() -> std::optional<QString> {
        const auto selected = clips_->selectedClip();
        if (loop_->mode() == SourceMode::loop && selected &&
            selected->hasBackground.value_or(false))
            return loop_->clipImageID();
        return std::nullopt;
    };
    backgroundHooks.applyClipBackdrop = [this] { loop_->applyBackdrop(); };
    backgroundHooks.deleted = [this](const QString& id) {
        // The clip looks for its background afresh.
        if (loop_->clipImageID() == id)
            loop_->loadClip();
    };
    backgroundHooks.report = report;
    backgrounds_ = std::make_unique<BackgroundModel>(
        *engine_, *backgroundStore_, *settings_, *settingsModel_, *desktop_, stored.background,
        stored.framings, std::move(parts.openBackdrop), std::move(backgroundHooks));
    // What the background editing works on follows the source, the chosen clip and its image,
    // and the image blur.
    const auto editing = [this] { emit backgrounds_->editingChanged(); };
    connect(loop_.get(), &LoopModel::modeChanged, this, editing);
    connect(loop_.get(), &LoopModel::clipImageIDChanged, this, editing);
    connect(clips_.get(), &ClipListModel::selectedClipChanged, this, editing);
    connect(settingsModel_.get(), &SettingsModel::imageBlurChanged, this, editing);

    // Only the mode is set here. The camera and the clip are seen to in `launch`, and without a
    // selected clip the mode stays as it was.
    if (settingsModel_->playOnLaunch() && clips_->selectedClipID())
        loop_->setModeValue(SourceMode::loop);

    // The zero timer lets `create` return first, so the caller can connect to the model before
    // anything starts. With `this` as context, the call is dropped if the model is destroyed
    // earlier.
    QTimer::singleShot(0, this, [this] { launch(); });
}

// The resets are written out because members are otherwise destroyed after this body, and so after
// the engine's shutdown, while the models hold references to the engine. The work folder is
// declared before the engine and so outlives it, keeping its lock to the end.
AppModel::~AppModel() {
    backgrounds_.reset();
    loop_.reset();
    clips_.reset();
    camera_.reset();
    recording_.reset();
    output_.reset();
    effects_.reset();
    settingsModel_.reset();
    engine_->shutdown();
}

// A countdown or recording needs the full camera even in loop mode. When idle in loop mode, the
// setting decides: with `cameraStandby` on the answer is standby, with it off stop.
CameraModel::Demand AppModel::cameraDemand() const {
    if (loop_->mode() == SourceMode::live || !recording_->phase().is(Phase::Kind::Idle))
        return CameraModel::Demand::run;
    return settingsModel_->cameraStandby() ? CameraModel::Demand::standby
                                           : CameraModel::Demand::stop;
}

// The camera list is refreshed before `updateCamera` acts on it. `setBackground` is given the
// model's own current id, which is no new choice but brings the stored one to the engine.
void AppModel::launch() {
    camera_->refreshCameras();
    backgrounds_->setBackground(backgrounds_->backgroundID());
    engine_->setZoom(settingsModel_->zoom());
    camera_->updateCamera();
    engine_->start();
    engine_->setPublishesPipeWire(settingsModel_->pipeWireCamera());
    engine_->setBroadcasting(true);
    loop_->loadClip();
}

QString AppModel::obsAppURL() const {
    return desktop_->findApplication(obsDesktopEntry).value_or(QString());
}

void AppModel::openOBS() {
    // Looked up again at the moment of use, so nothing is launched if the entry has gone since the
    // view last asked.
    if (const auto entry = desktop_->findApplication(obsDesktopEntry))
        desktop_->launch(*entry);
}

void AppModel::openLink(const QUrl& url) {
    desktop_->openLink(url);
}

// There is one text and no queue: a later error replaces the earlier one.
void AppModel::setError(const QString& text) {
    publish(this, error_, text, &AppModel::errorChanged);
}

}  // namespace tavorix
