#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>

#include "engine/Engine.h"
#include "model/MainThreadHop.h"
#include "model/ModelClock.h"
#include "output/VirtualCameraTarget.h"

namespace tavorix {

// Where the picture goes: the virtual camera the user is told to pick, whether frames are sent
// at all, and whether none was found (then the setup guide opens once per run, but not in the
// first seconds after the start, while the devices are still being looked for).
// Thread: the main thread. The engine's reports of its devices hop here.
class OutputModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    // The shown target; both empty when there is none.
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY targetChanged)
    Q_PROPERTY(QString targetUid READ targetUid NOTIFY targetChanged)
    Q_PROPERTY(QString targetName READ targetName NOTIFY targetChanged)
    Q_PROPERTY(bool broadcasting READ broadcasting NOTIFY broadcastingChanged)
    Q_PROPERTY(bool outputMissing READ outputMissing NOTIFY outputMissingChanged)
    Q_PROPERTY(bool pipeWirePublished READ pipeWirePublished NOTIFY pipeWirePublishedChanged)
    Q_PROPERTY(bool showSetup READ showSetup WRITE setShowSetup NOTIFY showSetupChanged)

public:
    OutputModel(Engine& engine, ModelClock& clock, QObject* parent = nullptr);
    ~OutputModel() override;

    const std::optional<VirtualCameraTarget>& target() const { return target_; }
    bool hasTarget() const { return target_.has_value(); }
    QString targetUid() const;
    QString targetName() const;
    bool broadcasting() const { return broadcasting_; }
    bool outputMissing() const { return outputMissing_; }
    bool pipeWirePublished() const { return pipeWireTarget_.has_value(); }
    bool showSetup() const { return showSetup_; }
    void setShowSetup(bool on);

    Q_INVOKABLE void toggleBroadcast();
    // The engine reports the loopback device it feeds (none: none found).
    void updateTarget(const std::optional<VirtualCameraTarget>& target);
    // The engine reports the PipeWire camera it publishes (none: not published).
    void updatePipeWire(const std::optional<VirtualCameraTarget>& target);
    // What the user is told to pick: our own loopback device, else the published PipeWire
    // camera, else the loopback device found (OBS's), else none.
    static std::optional<VirtualCameraTarget> shownTarget(
        const std::optional<VirtualCameraTarget>& loopback,
        const std::optional<VirtualCameraTarget>& pipeWire);

signals:
    void targetChanged();
    void broadcastingChanged();
    void outputMissingChanged();
    void pipeWirePublishedChanged();
    void showSetupChanged();

private:
    // Publishes the target shown for the devices last reported.
    void showTarget();
    void setOutputMissing(bool on);

    Engine& engine_;
    ModelClock& clock_;
    double started_;
    std::optional<VirtualCameraTarget> target_;
    std::optional<VirtualCameraTarget> loopbackTarget_;
    std::optional<VirtualCameraTarget> pipeWireTarget_;
    bool broadcasting_ = true;
    bool outputMissing_ = false;
    bool showSetup_ = false;
    bool setupShown_ = false;

    MainThreadHop hop_{this};  // last: severed first
};

}  // namespace tavorix
