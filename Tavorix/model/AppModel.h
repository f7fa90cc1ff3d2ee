#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "base/Result.h"
#include "capture/CaptureDevice.h"
#include "capture/ClipRecorder.h"
#include "engine/Engine.h"
#include "engine/SourceMode.h"
#include "imaging/Framing.h"
#include "imaging/Image.h"
#include "imaging/PictureSource.h"
#include "library/BackgroundStore.h"
#include "library/Clip.h"
#include "library/ClipStore.h"
#include "library/WorkFolder.h"
#include "model/CameraModel.h"
#include "model/ClipListModel.h"
#include "model/EffectsModel.h"
#include "model/LoopModel.h"
#include "model/MainThreadHop.h"
#include "model/ModelClock.h"
#include "model/OutputModel.h"
#include "model/Phase.h"
#include "model/Publishing.h"
#include "model/RecordingModel.h"
#include "model/SettingsModel.h"
#include "model/SettingsStore.h"
#include "model/Task.h"
#include "platform/Desktop.h"
#include "playback/MovieError.h"
#include "playback/VideoBackdrop.h"

namespace tavorix {

// The application's one state object: it owns the engine and both libraries, publishes every
// value the interface shows and carries every command the interface calls. Settings persist
// through a SettingsStore; the desktop is reached through Desktop; time through ModelClock.
// Clips, background videos and thumbnails are opened or made by tasks that resume on the main
// thread; a task of one kind is cancelled when the next starts, and a cancelled task drops its
// result.
// Thread: the main thread. Callbacks of the engine and the camera hop here before touching it.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

    Q_PROPERTY(tavorix::RecordingModel* recording READ recording CONSTANT)
    Q_PROPERTY(tavorix::ClipListModel* clips READ clips CONSTANT)
    Q_PROPERTY(tavorix::LoopModel* loop READ loop CONSTANT)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(tavorix::SettingsModel* settings READ settings CONSTANT)
    Q_PROPERTY(tavorix::OutputModel* output READ output CONSTANT)
    Q_PROPERTY(tavorix::CameraModel* camera READ camera CONSTANT)
    Q_PROPERTY(QString backgroundID READ backgroundID NOTIFY backgroundIDChanged)
    Q_PROPERTY(QStringList backgrounds READ backgrounds NOTIFY backgroundsChanged)
    Q_PROPERTY(QVariantMap framings READ framingMap NOTIFY framingsChanged)
    Q_PROPERTY(bool isAddingVideo READ isAddingVideo NOTIFY isAddingVideoChanged)
    Q_PROPERTY(tavorix::EffectsModel* effects READ effects CONSTANT)
    Q_PROPERTY(QString editableBackground READ editableBackgroundText NOTIFY editingChanged)
    Q_PROPERTY(QVariantMap framing READ framingValue NOTIFY editingChanged)
    Q_PROPERTY(bool clipDiffers READ clipDiffers NOTIFY editingChanged)

public:
    // The OBS Studio desktop entry that `obsAppURL` looks for.
    static constexpr const char* obsDesktopEntry = "com.obsproject.Studio.desktop";

    using ClipResult = LoopModel::ClipResult;
    using ClipOpener = LoopModel::ClipOpener;
    // Opens a background video.
    using BackdropOpener =
        std::function<QFuture<VideoBackdrop::Result>(const QString& path, double blur, Framing)>;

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
    EffectsModel* effects() const { return effects_.get(); }
    SettingsModel* settings() const { return settingsModel_.get(); }
    OutputModel* output() const { return output_.get(); }
    CameraModel* camera() const { return cameras_.get(); }

    // Published values.
    // Empty when there is none.
    QString error() const { return error_; }
    QString backgroundID() const { return backgroundID_; }
    // Absolute paths of the library's backgrounds, oldest first.
    QStringList backgrounds() const { return backgrounds_; }
    const std::map<QString, Framing>& framings() const { return framings_; }
    bool isAddingVideo() const { return isAddingVideo_; }

    // Derived values.
    std::optional<QString> editableBackground() const;
    Framing framing() const;
    bool clipDiffers() const;
    // The installed OBS Studio's desktop entry; empty when it is not installed. Looked up anew
    // on every call.
    Q_INVOKABLE QString obsAppURL() const;
    // Starts OBS Studio when it is installed.
    Q_INVOKABLE void openOBS();
    // The running video background, while there is one.
    const std::shared_ptr<VideoBackdrop>& backgroundVideo() const { return backgroundVideo_; }

    // Settings and choices the interface sets directly.
    void setError(const QString& text);

    // The start-up sequence: cameras, background, zoom, camera, engine, broadcast, clip.
    void launch();
    // The still with the current image blur and the framing stored for `id`.
    Image prepared(const Image& image, const QString& id) const;

    // Backgrounds.
    Q_INVOKABLE void setBackground(const QString& id);
    Q_INVOKABLE void addBackground();
    // Adds a picture or movie file to the library as a chosen file is added.
    Q_INVOKABLE void addBackgroundFile(const QString& file);
    // Stops the running video import, if any: it adds nothing and reports no error.
    Q_INVOKABLE void cancelAddingVideo();
    // Trashes a background of the library; any other path is refused with the error shown and
    // nothing else changes.
    Q_INVOKABLE void deleteBackground(const QString& path);
    void setFraming(const Framing& framing);
    // Through the clamping of Framing(zoom, x, y).
    Q_INVOKABLE void setFraming(double zoom, double x, double y);
    Q_INVOKABLE void applyFraming();

    // Desktop services.
    // Opens a web address or a settings location with the desktop's default handler.
    Q_INVOKABLE void openLink(const QUrl& url);

signals:
    void errorChanged();
    void backgroundIDChanged();
    void backgroundsChanged();
    void framingsChanged();
    void isAddingVideoChanged();
    void editingChanged();

private:
    AppModel(Parts parts, std::unique_ptr<ClipStore> store,
             std::unique_ptr<BackgroundStore> backgroundStore, QObject* parent);
    // Where the open-file request for a background starts: the folder of the last file chosen
    // while it exists, else the user's pictures folder.
    QString backgroundFolder() const;
    // Publishing helpers: set, and notify only on a change.
    void setBackgroundID(const QString& id);
    void setBackgrounds(QStringList backgrounds);
    void setFramings(std::map<QString, Framing> framings);
    void setIsAddingVideo(bool on);
    void setClipImageID(const QString& id);
    void reportLibraryError(const LibraryError& error);

    // Command steps.
    // The framing stored for a background id; the default framing when there is none.
    Framing framingOf(const QString& id) const;
    // What the camera is to do now.
    CameraModel::Demand cameraDemand() const;
    // The recording's view of the background and its kept take.
    RecordingModel::Backdrop noteBackdrop() const;
    void keep(const ClipRecorder::Saved& take, const RecordingModel::Backdrop& backdrop);
    // Takes the work folder, turning what a killed run left there into clips.
    void openWorkFolder();
    void storeFramings();
    void refreshBackgrounds();
    std::optional<QString> backgroundPath(const QString& id) const;

    // QML forms of the published values.
    QVariantMap framingMap() const;
    QString editableBackgroundText() const;
    QVariantMap framingValue() const;

    std::shared_ptr<Desktop> desktop_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<ModelClock> clock_;
    BackdropOpener openBackdrop_;
    QString recordingDirectory_;
    std::unique_ptr<WorkFolder> workFolder_;  // held for its lock; none when it cannot be made
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ClipStore> store_;
    std::unique_ptr<BackgroundStore> backgroundStore_;

    QString error_;
    QString backgroundID_ = "none";
    QStringList backgrounds_;
    std::map<QString, Framing> framings_;
    bool isAddingVideo_ = false;
    std::stop_source videoImport_{std::nostopstate};

    std::optional<Image> backgroundImage_;
    std::shared_ptr<VideoBackdrop> backgroundVideo_;
    std::shared_ptr<Task> videoTask_;

    std::unique_ptr<RecordingModel> recording_;
    std::unique_ptr<ClipListModel> clips_;
    std::unique_ptr<LoopModel> loop_;
    std::unique_ptr<EffectsModel> effects_;
    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<OutputModel> output_;
    std::unique_ptr<CameraModel> cameras_;

    MainThreadHop hop_{this};  // last: severed first
};

}  // namespace tavorix
