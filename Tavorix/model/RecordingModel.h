#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "capture/ClipRecorder.h"
#include "engine/Engine.h"
#include "model/MainThreadHop.h"
#include "model/ModelClock.h"
#include "model/Phase.h"
#include "model/Task.h"
#include "platform/Desktop.h"

namespace tavorix {

// The recording of a clip: the 3-2-1 countdown, the camera's recorder, its end, and what quitting
// does to a recording that runs. The background in force when the recorder starts is noted and
// handed, with the finished take, to whoever keeps clips (`Hooks::keep`).
// Thread: the main thread. The recorder's progress and completion hop here.
class RecordingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(tavorix::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)

public:
    // What quitting now should do: stay, quit at once, or wait for `quitAllowed`.
    enum class QuitAnswer { cancel, now, later };
    Q_ENUM(QuitAnswer)

    // The background settings in force when the recorder started.
    struct Backdrop {
        bool hasBackground = false;
        std::optional<QString> image;  // a still library image, by its id
        double zoom = 1;
    };

    // What the recording asks of the rest of the model.
    struct Hooks {
        std::function<bool()> canRecord;     // camera access, and a camera
        std::function<double()> seconds;     // the length of a new recording
        std::function<void()> updateCamera;  // the camera follows the phase
        std::function<Backdrop()> noteBackdrop;
        // A finished take with the background it was recorded over.
        std::function<void(const ClipRecorder::Saved&, const Backdrop&)> keep;
        std::function<void(const QString&)> report;  // an error for the user
        std::function<void()> stopImports;           // quitting never waits for an import
    };

    // Recordings are made in `workDirectory`.
    RecordingModel(Engine& engine, Desktop& desktop, ModelClock& clock, QString workDirectory,
                   Hooks hooks, QObject* parent = nullptr);
    ~RecordingModel() override;

    Phase phase() const { return phase_; }
    double elapsed() const { return elapsed_; }

    // Idle, with camera access and a camera: the countdown, then the recorder.
    Q_INVOKABLE void startRecording();
    // From ClipLimits::minSeconds on: stops the recorder and keeps the take.
    Q_INVOKABLE void finishRecording();
    // Cancels the recording or its countdown; nothing is kept.
    Q_INVOKABLE void discardRecording();
    void recordingFinished(const ClipRecorder::Result& result);

    // A background is chosen while a recording may run: a recording over a still no longer
    // names it once another is chosen, and one switched to "none" has no background.
    void backgroundChosen(const QString& previous, const QString& chosen);

    // Unless the answer is cancel, a running video import is stopped, so quitting never waits.
    Q_INVOKABLE tavorix::RecordingModel::QuitAnswer shouldQuit();
    // The session ends: nobody is asked. A recording of ClipLimits::minSeconds or more is
    // finished and kept (later: `quitAllowed` follows), a shorter one or a countdown is
    // discarded, a running video import is stopped.
    QuitAnswer endSession();

    // Where a recording that could not be kept was left, after the reason.
    static QString keptAt(const QString& reason, const QString& path);

signals:
    void phaseChanged();
    void elapsedChanged();
    // A pending quit may go ahead: the recording it waited for has been kept (or failed).
    void quitAllowed();

private:
    void setPhase(Phase phase);
    void setElapsed(double seconds);
    void countdown(const std::shared_ptr<Task>& task, int number);
    void beginRecording();
    // The answer of a quit in any phase but recording (a countdown is discarded, a save is
    // waited for); none while recording.
    std::optional<QuitAnswer> quitWithoutRecording();
    // What shouldQuit answers, asking about a running recording.
    QuitAnswer quitAnswer();

    Engine& engine_;
    Desktop& desktop_;
    ModelClock& clock_;
    QString workDirectory_;
    Hooks hooks_;

    Phase phase_;
    double elapsed_ = 0;
    Backdrop backdrop_;
    bool quitAfterSaving_ = false;
    std::shared_ptr<Task> recordTask_;

    MainThreadHop hop_{this};  // last: severed first
};

}  // namespace tavorix
