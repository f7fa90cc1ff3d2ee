/*
 * Picks the camera and decides whether it runs. Device changes lead to refreshCameras, which
 * rereads the list, chooses a candidate and its access state, and ends in updateCamera or a stop.
 * updateCamera asks the demand hook and starts, parks or stops the capture. The stored id is the
 * user's choice, while cameraID_ may be a replacement for it.
 */
#include "model/CameraModel.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "capture/CameraCapture.h"
#include "model/PersistedSettings.h"
#include "model/Publishing.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

}  // namespace

CameraModel::CameraModel(Engine& engine, SettingsStore& settings, QString storedID, Hooks hooks,
                         QObject* parent)
    : QObject(parent),
      engine_(engine),
      settings_(settings),
      hooks_(std::move(hooks)),
      cameraID_(std::move(storedID)) {
    engine_.camera().setOnDeviceChange(hop_.wrap<DeviceWatcher::Change, const std::string&>(
        [this](DeviceWatcher::Change, const std::string&) { refreshCameras(); }));
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        applicationBecameActive();
                });
    }
}

CameraModel::~CameraModel() {
    // The hop is cut before the callback is removed, so a device change arriving in between does
    // not reach a model being destroyed.
    hop_.sever();
    engine_.camera().setOnDeviceChange(nullptr);
}

bool CameraModel::hasCamera(const QString& id) const {
    for (const CaptureDevice& device : cameras_) {
        if (QString::fromStdString(device.uid) == id)
            return true;
    }
    return false;
}

void CameraModel::setCameraDenied(bool on) {
    publish(this, cameraDenied_, on, &CameraModel::cameraDeniedChanged);
}

void CameraModel::updateCamera() {
    CameraCapture& camera = engine_.camera();
    // A camera that is not listed (unplugged) is not started: starting it would only fail.
    if (cameraDenied_ || cameraID_.isEmpty() || !hasCamera(cameraID_)) {
        camera.stop();
        return;
    }
    const Demand demand = hooks_.demand();
    if (demand == Demand::stop) {
        camera.stop();
        return;
    }
    // Standby is set before the start, so the camera does not first come up as running.
    camera.setStandby(demand == Demand::standby);
    camera.start(cameraID_.toStdString(),
                 hop_.wrap<const std::string&>([this](const std::string& message) {
                     // Refusal is read from the capture's status, not from the message, which is
                     // only passed on to the user.
                     if (engine_.camera().status().accessDenied)
                         setCameraDenied(true);
                     hooks_.report(QString::fromStdString(message));
                 }));
}

void CameraModel::setCameraID(const QString& id) {
    publish(this, cameraID_, id, &CameraModel::cameraIDChanged);
    // A replacement must not overwrite the stored choice, or the user's camera would not be taken
    // up again when it returns.
    if (!switchingCamera_)
        settings_.setValue(Key::cameraID, id);
    updateCamera();
}

void CameraModel::refreshCameras() {
    // Taken before the list is replaced: only the step from listed to not listed counts as a loss,
    // so later refreshes do not report it again.
    const bool wasListed = hasCamera(cameraID_);
    publish(this, cameras_, engine_.camera().devices(), &CameraModel::camerasChanged);

    QString candidate;
    const QString chosen = settings_.value(Key::cameraID).value_or(QVariant()).toString();
    // The stored choice goes first. If A is stored and unplugged, B takes over; when A is back, it
    // wins over the current B.
    for (const QString& id : {chosen, cameraID_}) {
        if (!id.isEmpty() && hasCamera(id)) {
            candidate = id;
            break;
        }
    }
    if (candidate.isEmpty() && !cameras_.empty())
        candidate = QString::fromStdString(cameras_.front().uid);

    if (wasListed && !hasCamera(cameraID_)) {
        hooks_.lost();
        if (candidate.isEmpty()) {
            hooks_.report(QString::fromUtf8(
                "A kamera lecsatlakozott. Csatlakoztasd újra, vagy válts loopra."));
            engine_.camera().stop();
            // cameraID_ keeps the lost id, so the same camera is recognised when plugged in again.
            return;
        }
    }
    if (candidate.isEmpty()) {
        engine_.camera().stop();
        return;
    }
    // Access is settled before the camera is updated, because updateCamera stops a denied one.
    for (const CaptureDevice& device : cameras_) {
        if (QString::fromStdString(device.uid) == candidate)
            setCameraDenied(device.accessDenied);
    }
    if (candidate != cameraID_) {
        switchingCamera_ = true;
        setCameraID(candidate);
        switchingCamera_ = false;
    } else {
        // The id is the same, but the camera may have just returned or gained access, so it is
        // evaluated again.
        updateCamera();
    }
}

void CameraModel::applicationBecameActive() {
    if (!cameraDenied_)
        return;
    // Asks the engine for fresh devices, since the access flags in cameras_ date from the last
    // refresh.
    for (const CaptureDevice& device : engine_.camera().devices()) {
        if (QString::fromStdString(device.uid) == cameraID_ && !device.accessDenied) {
            setCameraDenied(false);
            refreshCameras();
            return;
        }
    }
}

QVariantList CameraModel::cameraList() const {
    QVariantList list;
    for (const CaptureDevice& device : cameras_) {
        list.append(QVariantMap{{"uid", QString::fromStdString(device.uid)},
                                {"name", QString::fromStdString(device.name)}});
    }
    return list;
}

}  // namespace tavorix
