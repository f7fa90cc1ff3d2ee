#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "base/Result.h"
#include "engine/Engine.h"
#include "engine/SourceMode.h"
#include "imaging/recipe/Framing.h"
#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"
#include "library/Clip.h"
#include "library/ClipStore.h"
#include "model/ClipListModel.h"
#include "model/Mode.h"
#include "model/SettingsModel.h"
#include "model/Task.h"
#include "playback/MovieError.h"

namespace tavorix {

// The source the user has asked for, the live camera or the loop of the chosen clip, and the
// loading of that clip into the engine: its loop player, and the library image it was recorded
// over (named in the clip, else recognised in its movie), prepared as now set so that the engine
// can replace the recorded background when the settings differ from the clip's.
// Only the newest load reaches the engine; a clip that cannot be played falls back to live.
// Thread: the main thread; the loads resume on it.
class LoopModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(tavorix::Mode::Kind mode READ modeKind NOTIFY modeChanged)
    // The library image recognised in the loaded clip; empty when none.
    Q_PROPERTY(QString clipImageID READ clipImageID NOTIFY clipImageIDChanged)

public:
    using ClipResult = Result<std::shared_ptr<PictureSource>, MovieError>;
    // Opens a clip's loop player (fade in seconds).
    using ClipOpener = std::function<QFuture<ClipResult>(const QString& path, double fade)>;

    struct Hooks {
        std::function<void()> updateCamera;
        std::function<QStringList()> backgrounds;  // the library's paths
        std::function<Framing(const QString& id)> framing;
        // The still with the current image blur and the framing stored for `id`.
        std::function<Image(const Image& image, const QString& id)> prepared;
        std::function<void(const QString&)> report;
    };

    LoopModel(Engine& engine, ClipStore& store, ClipListModel& clips, SettingsModel& settings,
              ClipOpener openClip, Hooks hooks, QObject* parent = nullptr);
    ~LoopModel() override;

    SourceMode mode() const { return mode_; }
    QString clipImageID() const { return clipImageID_; }
    // The clip the engine holds now.
    std::optional<QUuid> loadedClipID() const { return loadedClipID_; }
    // The loaded clip's recognised image, unprepared.
    const std::optional<Image>& clipImage() const { return clipImage_; }
    // Whether the settings now in force for the clip's image differ from those it was recorded
    // with (blur, framing).
    bool clipDiffers() const;

    // Loop only with a chosen clip.
    void setMode(SourceMode mode);
    Q_INVOKABLE void setMode(tavorix::Mode::Kind mode);
    Q_INVOKABLE void toggleMode();
    // Chooses the clip and loops it.
    Q_INVOKABLE void play(const QString& id);
    // Loads the chosen clip into the engine.
    Q_INVOKABLE void loadClip();
    // The loaded clip's image prepared again with the settings now in force.
    void applyBackdrop();
    // The mode as it is set, passed on once the chosen clip is loaded.
    void setModeValue(SourceMode mode);
    void applyMode();

signals:
    void modeChanged();
    void clipImageIDChanged();

private:
    Mode::Kind modeKind() const { return Mode::kind(mode_); }
    void setClipImageID(const QString& id);
    void finishLoad(const std::shared_ptr<Task>& task, const Clip& clip,
                    std::shared_ptr<PictureSource> player, const std::optional<QString>& image);

    Engine& engine_;
    ClipStore& store_;
    ClipListModel& clips_;
    SettingsModel& settings_;
    ClipOpener openClip_;
    Hooks hooks_;

    SourceMode mode_ = SourceMode::live;
    QString clipImageID_;
    bool loadingClip_ = false;
    std::optional<QUuid> loadedClipID_;
    std::optional<Image> clipImage_;
    std::shared_ptr<Task> loadTask_;
};

}  // namespace tavorix
