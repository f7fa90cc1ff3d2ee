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
    const bool idle = phase_.is(Phase::Kind::Idle);
    if (mode_ == SourceMode::live || !idle || cameraStandby_) {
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
    if (!switchingCamera_)
        settings_->setValue(Key::cameraID, id);
    updateCamera();
}

void AppModel::refreshCameras() {
    const bool wasListed = hasCamera(cameraID_);
    setCameras(engine_->camera().devices());

    QString candidate;
    const QString chosen = settings_->value(Key::cameraID).value_or(QVariant()).toString();
    for (const QString& id : {chosen, cameraID_}) {
        if (!id.isEmpty() && hasCamera(id)) {
            candidate = id;
            break;
        }
    }
    if (candidate.isEmpty() && !cameras_.empty())
        candidate = QString::fromStdString(cameras_.front().uid);

    if (wasListed && !hasCamera(cameraID_)) {
        if (phase_.is(Phase::Kind::Recording)) {
            if (elapsed_ >= ClipLimits::minSeconds)
                finishRecording();
            else
                discardRecording();
        } else if (phase_.is(Phase::Kind::Countdown)) {
            // A recording started without its camera would never receive a frame, so never end.
            discardRecording();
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

AppModel::QuitAnswer AppModel::shouldQuit() {
    const QuitAnswer answer = quitAnswer();
    if (answer != QuitAnswer::cancel)
        cancelAddingVideo();
    return answer;
}

AppModel::QuitAnswer AppModel::endSession() {
    cancelAddingVideo();
    if (const auto answer = quitWithoutRecording())
        return *answer;
    if (elapsed_ < ClipLimits::minSeconds) {
        discardRecording();
        return QuitAnswer::now;
    }
    quitAfterSaving_ = true;
    finishRecording();
    return QuitAnswer::later;
}

std::optional<AppModel::QuitAnswer> AppModel::quitWithoutRecording() {
    switch (phase_.kind()) {
        case Phase::Kind::Idle:
            return QuitAnswer::now;
        case Phase::Kind::Countdown:
            discardRecording();
            return QuitAnswer::now;
        case Phase::Kind::Saving:
            quitAfterSaving_ = true;
            return QuitAnswer::later;
        case Phase::Kind::Recording:
            break;
    }
    return std::nullopt;
}

AppModel::QuitAnswer AppModel::quitAnswer() {
    if (const auto answer = quitWithoutRecording())
        return *answer;
    const QString save = QString::fromUtf8("Mentés és kilépés");
    const QString cancel = QString::fromUtf8("Mégse");
    const QString discard = QString::fromUtf8("Elvetés és kilépés");
    Desktop::Question question;
    question.message = QString::fromUtf8("Felvétel folyamatban");
    question.details = QString::fromUtf8("Mi legyen a felvétellel kilépés előtt?");
    question.buttons = elapsed_ >= ClipLimits::minSeconds ? QStringList{save, cancel, discard}
                                                          : QStringList{discard, cancel};
    const auto answer = desktop_->ask(question);
    if (!answer || *answer < 0 || *answer >= question.buttons.size())
        return QuitAnswer::cancel;
    const QString& chosen = question.buttons[*answer];
    // The recording went on while the question was open; it may have ended meanwhile.
    if (chosen == save) {
        if (phase_.is(Phase::Kind::Idle))
            return QuitAnswer::now;
        quitAfterSaving_ = true;
        finishRecording();
        return QuitAnswer::later;
    }
    if (chosen == discard) {
        discardRecording();
        return QuitAnswer::now;
    }
    return QuitAnswer::cancel;
}

}  // namespace tavorix
