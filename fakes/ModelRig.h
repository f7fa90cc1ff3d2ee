#pragma once

#include <QColor>
#include <QDir>
#include <QPromise>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/CountingSink.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeMovieWriter.h"
#include "fakes/FakeSink.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/ManualTimer.h"
#include "fakes/MemorySettings.h"
#include "fakes/SteppedClock.h"
#include "library/ClipStore.h"
#include "model/AppModel.h"

namespace tavorix::fakes {

// An application model on fakes: cameras plugged and pulled on command, a counting virtual
// camera, a segmentation with a fixed mask, a movie writer that encodes nothing, both libraries,
// the work folder and the settings in a temporary folder, and a stepped clock that drives the
// countdown, the camera's frames and the engine's ticks. Given a data folder of its own, the
// libraries and the work folder live there and stay, and recordings are real movies, so that a
// run killed from outside leaves what the next run on that folder finds. Loop players and video
// backgrounds play fake movies; they can be held back and finished by hand, in any order. Thread:
// the main thread, with a QCoreApplication (or QGuiApplication) running.
class ModelRig {
public:
    static constexpr double step_s = 0.25;

    // A clip or video-background open that was asked for.
    template <class Value>
    struct Open {
        QString path;
        double fade = 0;  // clips: the seam fade asked for
        std::shared_ptr<QPromise<Value>> promise;
    };

    ModelRig();
    explicit ModelRig(const QString& data);
    ~ModelRig();
    ModelRig(const ModelRig&) = delete;
    ModelRig& operator=(const ModelRig&) = delete;

    // Makes the model on the settings and libraries as they are, and lets its start-up run.
    // When it cannot be made there is no model and `failure` says why.
    void start();
    bool started() const { return model_ != nullptr; }
    std::optional<AppModel::OpenFailure> failure;
    // Ends the model (the settings and libraries stay).
    void stop();
    AppModel& model() { return *model_; }
    const AppModel& model() const { return *model_; }

    // Time passes in steps of step_s: waits fall due, a running camera delivers a frame stamped
    // with the clock at each step, the engine ticks every second step, and the main thread's
    // events are handled.
    void advance(double seconds);
    // Time passes by `seconds` in one step, as one step of `advance` does (the engine's tick
    // included when it falls due).
    void step(double seconds);
    // Handles events until `condition` holds; false after five seconds.
    bool waitFor(const std::function<bool()>& condition);
    // Lets every queue and the main thread catch up.
    void settle();

    // A camera with this node and name appears; its id as the model lists it is returned by
    // `cameraID` once it is listed.
    void plug(const std::string& path, const std::string& name);
    void unplug(const std::string& path);
    std::optional<QString> cameraID(const std::string& path) const;

    // Library content, written before (or beside) the model.
    Clip addClip(const QString& name, ClipStore::Recording recording = {});
    // A still background of one colour; its id (file name) is returned.
    QString addStill(QColor colour);
    // A video background (a movie file and its poster); its id is returned.
    QString addVideoBackground(QColor posterColour);

    // While held, clip and background-video opens wait for `finishClip` / `finishBackdrop`.
    bool holdOpens = false;
    std::vector<Open<AppModel::ClipResult>> clipOpens;
    std::vector<Open<VideoBackdrop::Result>> backdropOpens;
    void finishClip(std::size_t index, bool succeeds = true);
    void finishBackdrop(std::size_t index, bool succeeds = true);

    // The folder everything lives in.
    QDir directory;
    std::shared_ptr<MemorySettings::State> settings = std::make_shared<MemorySettings::State>();
    std::shared_ptr<FakeDesktop::State> desktop = std::make_shared<FakeDesktop::State>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<FakeVideoDeviceLayer> devices = std::make_shared<FakeVideoDeviceLayer>();
    std::shared_ptr<FakeMovieWriter::State> writer = std::make_shared<FakeMovieWriter::State>();
    std::shared_ptr<ManualTimer::Control> timer = std::make_shared<ManualTimer::Control>();
    CountingSink::Counts sent;
    // Set before `start`: the loopback output is this fake instead of the counting camera, and
    // the engine has a fake PipeWire camera.
    std::shared_ptr<FakeSink::State> loopback;
    std::shared_ptr<FakeSink::State> pipeWire;
    std::shared_ptr<std::atomic<int>> segmentations = std::make_shared<std::atomic<int>>(0);

    QString clipDirectory() const;
    QString backgroundDirectory() const;
    QString workDirectory() const;
    // Where the model's deleted files go, never the user's trash.
    QString trashDirectory() const;

    // The parts `start` makes its model from, for a model made elsewhere (the rig must outlive
    // it, and its commands that reach the model then do nothing).
    AppModel::Parts parts();

private:
    std::optional<QTemporaryDir> temporary_;
    bool realMovies_ = false;
    std::unique_ptr<AppModel> model_;
    long frames_ = 0;
    long steps_ = 0;
    long files_ = 0;
};

}  // namespace tavorix::fakes
