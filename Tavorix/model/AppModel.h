#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "base/Result.h"
#include "capture/ClipRecorder.h"
#include "engine/Engine.h"
#include "library/BackgroundStore.h"
#include "library/ClipStore.h"
#include "library/WorkFolder.h"
#include "model/BackgroundModel.h"
#include "model/CameraModel.h"
#include "model/ClipListModel.h"
#include "model/EffectsModel.h"
#include "model/LoopModel.h"
#include "model/ModelClock.h"
#include "model/OutputModel.h"
#include "model/RecordingModel.h"
#include "model/SettingsModel.h"
#include "model/SettingsStore.h"
#include "platform/Desktop.h"

namespace tavorix {

// The application's state, composed of one small model per concern: the recording, the clips,
// the source and its loop, the backgrounds and their framing, the effect choices, the cameras,
// where the picture goes, and the settings. It owns the engine and both libraries, opens them,
// wires the models to one another and runs the start-up sequence; the views reach each model as
// one of its constant properties. The last error for the user is kept here, as every model
// reports into it.
// Thread: the main thread. Callbacks of the engine and the camera hop here before touching it.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

    Q_PROPERTY(tavorix::RecordingModel* recording READ recording CONSTANT)
    Q_PROPERTY(tavorix::ClipListModel* clips READ clips CONSTANT)
    Q_PROPERTY(tavorix::LoopModel* loop READ loop CONSTANT)
    Q_PROPERTY(tavorix::BackgroundModel* backgrounds READ backgrounds CONSTANT)
    Q_PROPERTY(tavorix::EffectsModel* effects READ effects CONSTANT)
    Q_PROPERTY(tavorix::CameraModel* camera READ camera CONSTANT)
    Q_PROPERTY(tavorix::OutputModel* output READ output CONSTANT)
    Q_PROPERTY(tavorix::SettingsModel* settings READ settings CONSTANT)
    // The last error text for the user; empty when there is none.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)

public:
    // The OBS Studio desktop entry that `obsAppURL` looks for.
    static constexpr const char* obsDesktopEntry = "com.obsproject.Studio.desktop";

    using ClipResult = LoopModel::ClipResult;
    using ClipOpener = LoopModel::ClipOpener;
    using BackdropOpener = BackgroundModel::BackdropOpener;

    // What the model is built from. Only `desktop` is required.
    struct Parts {
        Engine::Parts engine;
        std::shared_ptr<Desktop> desktop;
        std::unique_ptr<SettingsStore> settings;  // none: SettingsStore::system()
        std::shared_ptr<ModelClock> clock;        // none: ModelClock::system()
        QString clipDirectory;                    // empty: ClipStore::defaultDirectory()
        QString backgroundDirectory;              // empty: BackgroundStore::defaultDirectory()
        // The private folder where recordings and video imports are made; empty: the work
        // folder's default place beside the clip library.
        QString recordingDirectory;
        QString trashDirectory;       // empty: the user's trash
        ClipOpener openClip;          // none: LoopPlayer on the engine's clock
        BackdropOpener openBackdrop;  // none: VideoBackdrop on the engine's clock
    };

    // Why the model could not be made: a library folder that cannot be opened.
    struct OpenFailure {
        QString message;  // "A klipkönyvtár nem nyitható meg"
        QString details;  // the folder, an empty line, the reason
    };

    // Opens both libraries, then reads the settings, selects the clip and starts `launch` on
    // the main thread. A damaged clip index is rebuilt (ClipStore::open) and the user told so
    // through `error`. A library that cannot be opened is alerted through the desktop (and
    // written to standard error) and returned; nothing has started then.
    static Result<std::unique_ptr<AppModel>, OpenFailure> create(Parts parts,
                                                                 QObject* parent = nullptr);
    ~AppModel() override;

    Engine& engine() { return *engine_; }
    ClipStore& store() { return *store_; }
    BackgroundStore& backgroundStore() { return *backgroundStore_; }
    RecordingModel* recording() const { return recording_.get(); }
    ClipListModel* clips() const { return clips_.get(); }
    LoopModel* loop() const { return loop_.get(); }
    BackgroundModel* backgrounds() const { return backgrounds_.get(); }
    EffectsModel* effects() const { return effects_.get(); }
    CameraModel* camera() const { return camera_.get(); }
    OutputModel* output() const { return output_.get(); }
    SettingsModel* settings() const { return settingsModel_.get(); }

    QString error() const { return error_; }
    void setError(const QString& text);

    // The start-up sequence: cameras, background, zoom, camera, engine, broadcast, clip.
    void launch();

    // The installed OBS Studio's desktop entry; empty when it is not installed. Looked up anew
    // on every call.
    Q_INVOKABLE QString obsAppURL() const;
    // Starts OBS Studio when it is installed.
    Q_INVOKABLE void openOBS();
    // Opens a web address or a settings location with the desktop's default handler.
    Q_INVOKABLE void openLink(const QUrl& url);

signals:
    void errorChanged();

private:
    AppModel(Parts parts, std::unique_ptr<ClipStore> store,
             std::unique_ptr<BackgroundStore> backgroundStore, QObject* parent);
    // What the camera is to do now.
    CameraModel::Demand cameraDemand() const;
    // The recording's view of the background, and the keeping of its take.
    RecordingModel::Backdrop noteBackdrop() const;
    void keep(const ClipRecorder::Saved& take, const RecordingModel::Backdrop& backdrop);
    // Takes the work folder, turning what a killed run left there into clips.
    void openWorkFolder();

    std::shared_ptr<Desktop> desktop_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<ModelClock> clock_;
    QString recordingDirectory_;
    std::unique_ptr<WorkFolder> workFolder_;  // held for its lock; none when it cannot be made
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ClipStore> store_;
    std::unique_ptr<BackgroundStore> backgroundStore_;
    QString error_;

    // Made in this order, and ended in the reverse order before the engine shuts down.
    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<EffectsModel> effects_;
    std::unique_ptr<OutputModel> output_;
    std::unique_ptr<RecordingModel> recording_;
    std::unique_ptr<CameraModel> camera_;
    std::unique_ptr<ClipListModel> clips_;
    std::unique_ptr<LoopModel> loop_;
    std::unique_ptr<BackgroundModel> backgrounds_;
};

}  // namespace tavorix
