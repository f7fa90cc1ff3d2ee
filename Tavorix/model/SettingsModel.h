#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <functional>

#include "engine/Engine.h"
#include "model/PersistedSettings.h"
#include "model/SettingsStore.h"

namespace tavorix {

// The user's settings that persist between runs, each written to the settings store when it is
// set (changed or not) and published when it changes. A number that is not finite is refused.
// What a write does besides: the zoom and the PipeWire camera reach the engine here, the rest
// through the hooks.
// Thread: the main thread.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    Q_PROPERTY(bool playOnLaunch READ playOnLaunch WRITE setPlayOnLaunch NOTIFY playOnLaunchChanged)
    Q_PROPERTY(bool smoothLoop READ smoothLoop WRITE setSmoothLoop NOTIFY smoothLoopChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(
        double blurStrength READ blurStrength WRITE setBlurStrength NOTIFY blurStrengthChanged)
    Q_PROPERTY(double imageBlur READ imageBlur WRITE setImageBlur NOTIFY imageBlurChanged)
    Q_PROPERTY(
        bool cameraStandby READ cameraStandby WRITE setCameraStandby NOTIFY cameraStandbyChanged)
    Q_PROPERTY(
        bool mirrorPreview READ mirrorPreview WRITE setMirrorPreview NOTIFY mirrorPreviewChanged)
    // Whether the PipeWire camera is to be published.
    Q_PROPERTY(bool pipeWireCamera READ pipeWireCamera WRITE setPipeWireCamera NOTIFY
                   pipeWireCameraChanged)
    Q_PROPERTY(QVariantList zoomStops READ zoomStopList CONSTANT)

public:
    // The camera zoom steps the interface offers.
    static constexpr double zoomStops[] = {1, 1.25, 1.5, 2};

    struct Hooks {
        std::function<void()> reloadClip;    // smoothLoop was set
        std::function<void()> updateCamera;  // cameraStandby was set
        std::function<void(double)> blurStrengthChanged;
        std::function<void()> imageBlurSet;  // a finite image blur was set
    };

    // Starts from the values `stored` read.
    SettingsModel(SettingsStore& store, const PersistedSettings& stored, Engine& engine,
                  Hooks hooks, QObject* parent = nullptr);

    double seconds() const { return seconds_; }
    bool playOnLaunch() const { return playOnLaunch_; }
    bool smoothLoop() const { return smoothLoop_; }
    double zoom() const { return zoom_; }
    double blurStrength() const { return blurStrength_; }
    double imageBlur() const { return imageBlur_; }
    bool cameraStandby() const { return cameraStandby_; }
    bool mirrorPreview() const { return mirrorPreview_; }
    bool pipeWireCamera() const { return pipeWireCamera_; }

    void setSeconds(double seconds);
    void setPlayOnLaunch(bool on);
    void setSmoothLoop(bool on);
    void setZoom(double zoom);
    void setBlurStrength(double strength);
    void setImageBlur(double blur);
    void setCameraStandby(bool on);
    void setMirrorPreview(bool on);
    void setPipeWireCamera(bool on);

signals:
    void secondsChanged();
    void playOnLaunchChanged();
    void smoothLoopChanged();
    void zoomChanged();
    void blurStrengthChanged();
    void imageBlurChanged();
    void cameraStandbyChanged();
    void mirrorPreviewChanged();
    void pipeWireCameraChanged();

private:
    QVariantList zoomStopList() const;

    SettingsStore& store_;
    Engine& engine_;
    Hooks hooks_;
    double seconds_;
    bool playOnLaunch_;
    bool smoothLoop_;
    double zoom_;
    double blurStrength_;
    double imageBlur_;
    bool cameraStandby_;
    bool mirrorPreview_;
    bool pipeWireCamera_;
};

}  // namespace tavorix
