#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

#include "capture/CaptureDevice.h"
#include "engine/Engine.h"
#include "model/MainThreadHop.h"
#include "model/SettingsStore.h"

namespace tavorix {

// Which camera feeds the engine: the cameras present, the user's choice (persisted when the
// user makes it, not when a camera is switched to because the chosen one went), a refused
// access, and whether the camera runs, waits in standby or is stopped.
// Thread: the main thread. Device changes and camera errors hop here.
class CameraModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    // Each camera as { uid, name }, in the order the system lists them.
    Q_PROPERTY(QVariantList cameras READ cameraList NOTIFY camerasChanged)
    Q_PROPERTY(QString cameraID READ cameraID WRITE setCameraID NOTIFY cameraIDChanged)
    Q_PROPERTY(bool cameraDenied READ cameraDenied NOTIFY cameraDeniedChanged)

public:
    // What the camera is to do, asked whenever it is re-evaluated.
    enum class Demand { run, standby, stop };

    struct Hooks {
        std::function<Demand()> demand;  // from the mode, the recording phase and the settings
        std::function<void()> lost;      // the chosen camera went away

        std::function<void(const QString&)> report;  // an error for the user
    };

    // Starts from the choice `storedID` (empty: none).
    CameraModel(Engine& engine, SettingsStore& settings, QString storedID, Hooks hooks,
                QObject* parent = nullptr);
    ~CameraModel() override;

    const std::vector<CaptureDevice>& cameras() const { return cameras_; }
    QString cameraID() const { return cameraID_; }
    bool cameraDenied() const { return cameraDenied_; }
    // Camera access and at least one camera.
    bool canRecord() const { return !cameraDenied_ && !cameras_.empty(); }

    // The user's choice: stored, then the camera follows.
    void setCameraID(const QString& id);
    // Re-reads the cameras and picks one: the user's stored choice, the current one, the first.
    Q_INVOKABLE void refreshCameras();
    // Starts, parks or stops the camera as `Hooks::demand` says.
    Q_INVOKABLE void updateCamera();
    // The application is in front again: a refused camera is looked at once more.
    Q_INVOKABLE void applicationBecameActive();

signals:
    void camerasChanged();
    void cameraIDChanged();
    void cameraDeniedChanged();

private:
    bool hasCamera(const QString& id) const;
    void setCameraDenied(bool on);
    QVariantList cameraList() const;

    Engine& engine_;
    SettingsStore& settings_;
    Hooks hooks_;
    std::vector<CaptureDevice> cameras_;
    QString cameraID_;
    bool cameraDenied_ = false;
    // Set while a camera is switched to without the user: its id is not stored.
    bool switchingCamera_ = false;

    MainThreadHop hop_{this};  // last: severed first
};

}  // namespace tavorix
