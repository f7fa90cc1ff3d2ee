/*
 * Takes one recording at a time from idle through countdown, recording and saving back to idle.
 * startRecording runs a chain of clock callbacks that ends in beginRecording, and the camera's
 * completion comes back through the hop to recordingFinished, which keeps the take or reports the
 * error. phase_ decides which calls have an effect, and elapsed_, fed by the recorder's progress,
 * decides whether a take is long enough to finish. A quit that has to wait sets quitAfterSaving_,
 * which recordingFinished turns into quitAllowed.
 */
#include "model/RecordingModel.h"

#include "capture/CameraCapture.h"
#include "capture/ClipLimits.h"
#include "library/WorkFolder.h"

namespace tavorix {

RecordingModel::RecordingModel(Engine& engine, Desktop& desktop, ModelClock& clock,
                               QString workDirectory, Hooks hooks, QObject* parent)
    : QObject(parent),
      engine_(engine),
      desktop_(desktop),
      clock_(clock),
      workDirectory_(std::move(workDirectory)),
      hooks_(std::move(hooks)) {
    engine_.camera().setOnProgress(hop_.wrap<double>([this](double seconds) {
        // Progress that arrives late, after a discard or during the next countdown, is dropped; it
        // would overwrite the 0 set by startRecording.
        if (phase_.is(Phase::Kind::Recording) || phase_.is(Phase::Kind::Saving))
            setElapsed(seconds);
    }));
}

RecordingModel::~RecordingModel() {
    // The hop goes first because the callbacks it wrapped capture this, and the camera may still
    // hold them.
    hop_.sever();
    engine_.camera().setOnProgress(nullptr);
    Task::cancel(recordTask_);
}

QString RecordingModel::keptAt(const QString& reason, const QString& path) {
    return reason + QString::fromUtf8(
                        " A felvétel megmaradt itt: %1 – ha lesz elég hely, a "
                        "program következő indításakor a klipek közé kerül.")
                        .arg(path);
}

void RecordingModel::setPhase(Phase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged();
}

void RecordingModel::setElapsed(double seconds) {
    if (elapsed_ == seconds)
        return;
    elapsed_ = seconds;
    emit elapsedChanged();
}

void RecordingModel::startRecording() {
    if (!phase_.is(Phase::Kind::Idle) || !hooks_.canRecord())
        return;
    // The phase is set before updateCamera is called, since the camera follows the phase. The
    // countdown below sets the same phase again, which setPhase ignores.
    setPhase(Phase::countdown(3));
    setElapsed(0);
    hooks_.updateCamera();
    engine_.setPreviewsCamera(true);
    countdown(Task::replace(recordTask_), 3);
}

// Shows 3 at once, 2 after one second and 1 after two; the recorder starts after three. Every tick
// holds the task it was started with, so one left over from a discarded countdown stops even if a
// new countdown has begun.
void RecordingModel::countdown(const std::shared_ptr<Task>& task, int number) {
    setPhase(Phase::countdown(number));
    clock_.after(1.0, this, [this, task, number] {
        if (task->isCancelled())
            return;
        if (number > 1)
            countdown(task, number - 1);
        else
            beginRecording();
    });
}

void RecordingModel::beginRecording() {
    setPhase(Phase::recording());
    // Noted once, at the start; backgroundChosen then adjusts this copy while the recorder runs.
    backdrop_ = hooks_.noteBackdrop();
    const QString movie =
        WorkFolder::newFile(workDirectory_, WorkFolder::recordingPrefix, WorkFolder::movieSuffix);
    engine_.camera().record(movie, hooks_.seconds(),
                            hop_.wrap<ClipRecorder::Result>([this](ClipRecorder::Result result) {
                                recordingFinished(result);
                            }));
}

// Does nothing outside the recording phase or before the minimum length. Otherwise it only asks
// the recorder to stop: the phase stays at saving until recordingFinished is called.
void RecordingModel::finishRecording() {
    if (!phase_.is(Phase::Kind::Recording) || elapsed_ < ClipLimits::minSeconds)
        return;
    setPhase(Phase::saving());
    engine_.camera().finishRecording();
}

void RecordingModel::discardRecording() {
    // Without this the pending tick of a countdown would still reach beginRecording.
    Task::cancel(recordTask_);
    engine_.camera().cancelRecording();
    setPhase(Phase::idle());
    engine_.setPreviewsCamera(false);
    hooks_.updateCamera();
}

void RecordingModel::recordingFinished(const ClipRecorder::Result& result) {
    // Back to idle before keep or report runs, so those hooks already see the recording as over.
    setPhase(Phase::idle());
    engine_.setPreviewsCamera(false);
    hooks_.updateCamera();
    if (!result) {
        const ClipRecorder::Failure& failure = result.error();
        hooks_.report(failure.kept ? keptAt(failure.description(), *failure.kept)
                                   : failure.description());
    } else {
        hooks_.keep(*result, backdrop_);
    }
    // Comes last, so that the take has been handed to keep before the quit goes ahead. The flag is
    // cleared first, or the next recording would emit quitAllowed again.
    if (quitAfterSaving_) {
        quitAfterSaving_ = false;
        emit quitAllowed();
    }
}

// Choosing the same background again changes nothing. Going from an image to "none" clears both
// fields; going from "none" to an image leaves hasBackground false.
void RecordingModel::backgroundChosen(const QString& previous, const QString& chosen) {
    if (!phase_.is(Phase::Kind::Recording))
        return;
    if (chosen != previous)
        backdrop_.image.reset();
    if (chosen == "none")
        backdrop_.hasBackground = false;
}

RecordingModel::QuitAnswer RecordingModel::shouldQuit() {
    const QuitAnswer answer = quitAnswer();
    // Imports are stopped after the question, so a cancelled quit leaves them running.
    if (answer != QuitAnswer::cancel)
        hooks_.stopImports();
    return answer;
}

RecordingModel::QuitAnswer RecordingModel::endSession() {
    hooks_.stopImports();
    if (const auto answer = quitWithoutRecording())
        return *answer;
    if (elapsed_ < ClipLimits::minSeconds) {
        discardRecording();
        return QuitAnswer::now;
    }
    // The flag is set before the recorder is asked to stop, so the completion finds it.
    quitAfterSaving_ = true;
    finishRecording();
    return QuitAnswer::later;
}

// Has side effects besides its answer: a countdown is discarded, and during a save the flag is set
// that makes recordingFinished emit quitAllowed.
std::optional<RecordingModel::QuitAnswer> RecordingModel::quitWithoutRecording() {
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

RecordingModel::QuitAnswer RecordingModel::quitAnswer() {
    if (const auto answer = quitWithoutRecording())
        return *answer;
    const QString save = QString::fromUtf8("Mentés és kilépés");
    const QString cancel = QString::fromUtf8("Mégse");
    const QString discard = QString::fromUtf8("Elvetés és kilépés");
    Desktop::Question question;
    question.message = QString::fromUtf8("Felvétel folyamatban");
    question.details = QString::fromUtf8("Mi legyen a felvétellel kilépés előtt?");
    // Saving is offered only from the minimum length on, as finishRecording would ignore a shorter
    // take. The order of the buttons differs, so the answer is looked up in this list and compared
    // by text.
    question.buttons = elapsed_ >= ClipLimits::minSeconds ? QStringList{save, cancel, discard}
                                                          : QStringList{discard, cancel};
    const auto answer = desktop_.ask(question);
    if (!answer || *answer < 0 || *answer >= question.buttons.size())
        return QuitAnswer::cancel;
    const QString& chosen = question.buttons[*answer];
    // The recording went on while the question was open; it may have ended meanwhile.
    if (chosen == save) {
        // The completion has already run, so no quitAllowed would follow an answer of later. If
        // the take is still being saved, finishRecording below does nothing and the flag alone
        // releases the quit.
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
