/*
 * Picks the camera and keeps the capture running, standing by or stopped to suit the mode and the
 * recording. `refreshCameras` compares the device list with the camera in use and settles on a
 * candidate; it and `setCameraID` lead to `updateCamera`, where the capture is started. While
 * access is denied nothing starts, until a refresh or the return to the application clears the
 * flag.
 */
#include "capture/CameraCapture.h"
#include "capture/ClipLimits.h"
#include "model/AppModel.h"
#include "model/PersistedSettings.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

}  // namespace

bool AppModel::hasCamera(const QString& id) const {
    for (const CaptureDevice& device : cameras_) {
        if (QString::fromStdString(device.uid) == id)
            return true;
    }
    return false;
}

void AppModel::updateCamera() {
    CameraCapture& camera = engine_->camera();
    // A camera that is not listed (unplugged) is not started: starting it would only fail.
    if (cameraDenied_ || cameraID_.isEmpty() || !hasCamera(cameraID_)) {
        camera.stop();
        return;
    }
    const bool idle = recording_->phase().is(Phase::Kind::Idle);
    if (mode_ == SourceMode::live || !idle || settingsModel_->cameraStandby()) {
        // Standby is set before the start. In loop mode it is on when idle and off from the
        // countdown onwards.
        camera.setStandby(mode_ == SourceMode::loop && idle);
        camera.start(cameraID_.toStdString(),
                     hop_.wrap<const std::string&>([this](const std::string& message) {
                         if (engine_->camera().status().accessDenied)
                             setCameraDenied(true);
                         setError(QString::fromStdString(message));
                     }));
    } else {
        camera.stop();
    }
}

void AppModel::setCameraID(const QString& id) {
    setCameraIDValue(id);
    // An automatic switch is not stored, so the user's own choice is remembered and taken up again
    // when that camera returns.
    if (!switchingCamera_)
        settings_->setValue(Key::cameraID, id);
    updateCamera();
}

void AppModel::refreshCameras() {
    // Has to be taken before the list is replaced, as it tells a camera just lost from one that
    // was never there.
    const bool wasListed = hasCamera(cameraID_);
    setCameras(engine_->camera().devices());

    QString candidate;
    const QString chosen = settings_->value(Key::cameraID).value_or(QVariant()).toString();
    // The stored choice goes before the camera in use: with A stored and B standing in, A is
    // picked once it is listed again.
    for (const QString& id : {chosen, cameraID_}) {
        if (!id.isEmpty() && hasCamera(id)) {
            candidate = id;
            break;
        }
    }
    if (candidate.isEmpty() && !cameras_.empty())
        candidate = QString::fromStdString(cameras_.front().uid);

    if (wasListed && !hasCamera(cameraID_)) {
        const Phase phase = recording_->phase();
        if (phase.is(Phase::Kind::Recording)) {
            if (recording_->elapsed() >= ClipLimits::minSeconds)
                recording_->finishRecording();
            else
                recording_->discardRecording();
        } else if (phase.is(Phase::Kind::Countdown)) {
            // A recording started without its camera would never receive a frame, so never end.
            recording_->discardRecording();
        }
        if (candidate.isEmpty()) {
            setError(QString::fromUtf8(
                "A kamera lecsatlakozott. Csatlakoztasd újra, vagy válts loopra."));
            engine_->camera().stop();
            return;
        }
    }
    if (candidate.isEmpty()) {
        engine_->camera().stop();
        return;
    }
    for (const CaptureDevice& device : cameras_) {
        // Set before `updateCamera` runs, which starts nothing while access is denied.
        if (QString::fromStdString(device.uid) == candidate)
            setCameraDenied(device.accessDenied);
    }
    if (candidate != cameraID_) {
        switchingCamera_ = true;
        setCameraID(candidate);
        switchingCamera_ = false;
    } else {
        updateCamera();
    }
}

void AppModel::applicationBecameActive() {
    if (!cameraDenied_)
        return;
    for (const CaptureDevice& device : engine_->camera().devices()) {
        if (QString::fromStdString(device.uid) == cameraID_ && !device.accessDenied) {
            setCameraDenied(false);
            refreshCameras();
            return;
        }
    }
}

}  // namespace tavorix
