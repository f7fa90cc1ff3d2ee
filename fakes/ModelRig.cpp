#include "fakes/ModelRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <cmath>

#include "capture/CameraCapture.h"
#include "fakes/FakeMovie.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/TestPictures.h"
#include "output/VirtualCameraOutput.h"
#include "playback/LoopPlayer.h"

namespace tavorix::fakes {

namespace {

constexpr int cameraWidth = 160;
constexpr int cameraHeight = 90;
constexpr int movieFrames = 60;
constexpr long ticksEvery = 2;

template <class Value>
QFuture<Value> readyFuture(Value value) {
    QPromise<Value> promise;
    QFuture<Value> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

}  // namespace

ModelRig::ModelRig() : temporary_(std::in_place) {
    directory = QDir(temporary_->path());
    QDir().mkpath(clipDirectory());
    QDir().mkpath(backgroundDirectory());
}

ModelRig::ModelRig(const QString& data) : directory(data), realMovies_(true) {
    QDir().mkpath(clipDirectory());
    QDir().mkpath(backgroundDirectory());
}

ModelRig::~ModelRig() {
    stop();
}

QString ModelRig::clipDirectory() const {
    return directory.filePath("Clips");
}

QString ModelRig::backgroundDirectory() const {
    return directory.filePath("Backgrounds");
}

QString ModelRig::workDirectory() const {
    return directory.filePath("Work");
}

QString ModelRig::trashDirectory() const {
    return directory.filePath("Trash");
}

AppModel::Parts ModelRig::parts() {
    const MediaClock::Source mediaClock = [clock = clock] { return clock->now(); };

    // The person stands in the middle third of the picture.
    const PixelBuffer mask = rectangleMask(256, 144, 85, 0, 171, 144);
    CameraCapture::Parts camera;
    camera.segmentation = std::make_unique<FakeSegmentation>(segmentations, mask);
    camera.clock = mediaClock;
    camera.devices = devices;
    if (!realMovies_)
        camera.recording.writerFactory = FakeMovieWriter::factory(writer);
    camera.recording.maxPendingFrames = 1000;
    camera.virtualCameras = VirtualCameraOutput::knownUIDs;

    AppModel::Parts parts;
    if (loopback)
        parts.engine.output = std::make_unique<FakeSink>(loopback);
    else
        parts.engine.output = std::make_unique<CountingSink>(sent);
    if (pipeWire)
        parts.engine.pipeWire = std::make_unique<FakeSink>(pipeWire);
    parts.engine.camera = std::make_unique<CameraCapture>(std::move(camera));
    parts.engine.segmentation = std::make_unique<FakeSegmentation>(segmentations, mask);
    parts.engine.clock = mediaClock;
    parts.engine.timer = ManualTimer::factory(timer);
    parts.desktop = std::make_shared<FakeDesktop>(desktop);
    parts.settings = std::make_unique<MemorySettings>(settings);
    parts.clock = clock;
    parts.clipDirectory = clipDirectory();
    parts.backgroundDirectory = backgroundDirectory();
    parts.recordingDirectory = workDirectory();
    parts.trashDirectory = trashDirectory();
    parts.openClip = [this](const QString& path, double fade) {
        auto promise = std::make_shared<QPromise<AppModel::ClipResult>>();
        QFuture<AppModel::ClipResult> future = promise->future();
        promise->start();
        clipOpens.push_back({path, fade, promise});
        if (!holdOpens)
            finishClip(clipOpens.size() - 1);
        return future;
    };
    parts.openBackdrop = [this](const QString& path, double, Framing) {
        auto promise = std::make_shared<QPromise<VideoBackdrop::Result>>();
        QFuture<VideoBackdrop::Result> future = promise->future();
        promise->start();
        backdropOpens.push_back({path, 0, promise});
        if (!holdOpens)
            finishBackdrop(backdropOpens.size() - 1);
        return future;
    };
    return parts;
}

void ModelRig::finishClip(std::size_t index, bool succeeds) {
    auto& open = clipOpens.at(index);
    const MediaClock::Source mediaClock = [clock = clock] { return clock->now(); };
    if (succeeds) {
        auto player = LoopPlayer::open(FakeMovie::regular(movieFrames), open.fade, mediaClock);
        open.promise->addResult(std::shared_ptr<PictureSource>(std::move(player).value()));
    } else {
        open.promise->addResult(MovieError::corruptFile());
    }
    open.promise->finish();
}

void ModelRig::finishBackdrop(std::size_t index, bool succeeds) {
    auto& open = backdropOpens.at(index);
    const MediaClock::Source mediaClock = [clock = clock] { return clock->now(); };
    if (succeeds) {
        auto player =
            LoopPlayer::open(FakeMovie::regular(movieFrames), VideoBackdrop::seamFade, mediaClock);
        open.promise->addResult(
            std::make_shared<VideoBackdrop>(std::move(player).value(), 0.0, Framing()));
    } else {
        open.promise->addResult(MovieError::corruptFile());
    }
    open.promise->finish();
}

void ModelRig::start() {
    if (model_)
        return;
    auto made = AppModel::create(parts());
    if (!made) {
        failure = made.error();
        return;
    }
    failure.reset();
    model_ = std::move(made).value();
    settle();
}

void ModelRig::stop() {
    model_.reset();
    QCoreApplication::processEvents();
}

void ModelRig::settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        if (model_) {
            model_->engine().camera().syncRecording();
            model_->engine().sync([] {});
        }
        QCoreApplication::processEvents();
    }
}

void ModelRig::advance(double seconds) {
    const long steps = std::lround(seconds / step_s);
    for (long i = 0; i < steps; ++i)
        step(step_s);
}

void ModelRig::step(double seconds) {
    clock->advance(seconds);
    if (model_) {
        CameraCapture& camera = model_->engine().camera();
        if (camera.status().running) {
            const PixelBuffer frame =
                solidBuffer(cameraWidth, cameraHeight, QColor(40, 80 + int(frames_ % 100), 120));
            ++frames_;
            const MediaTime time = MediaTime::fromSeconds(clock->now(), MediaClock::hostTimescale);
            camera.queue().sync([&] { camera.receive(frame, time); });
        }
        // The engine ticks less often than the camera delivers: enough to connect the virtual
        // camera and show the source, at a fraction of the rendering.
        if (++steps_ % ticksEvery == 0)
            timer->fire();
    }
    settle();
}

bool ModelRig::waitFor(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > 5000)
            return false;
        settle();
        QThread::msleep(1);
    }
    return true;
}

void ModelRig::plug(const std::string& path, const std::string& name) {
    FakeVideoDeviceLayer::Camera camera;
    camera.path = path;
    camera.card = name;
    camera.byId = "/dev/v4l/by-id/usb-" + name + "-video-index0";
    camera.modes = {{V4L2_PIX_FMT_MJPEG, 640, 360, {30}}};
    devices->plug(camera);
}

void ModelRig::unplug(const std::string& path) {
    devices->unplug(path);
}

std::optional<QString> ModelRig::cameraID(const std::string& path) const {
    if (!model_)
        return std::nullopt;
    for (const CaptureDevice& device : model_->camera()->cameras()) {
        if (device.path == path)
            return QString::fromStdString(device.uid);
    }
    return std::nullopt;
}

Clip ModelRig::addClip(const QString& name, ClipStore::Recording recording) {
    const QString movie = directory.filePath(QString("recorded-%1.mov").arg(files_++));
    QFile file(movie);
    file.open(QIODevice::WriteOnly);
    file.write("movie");
    file.close();
    recording.name = name;
    if (recording.duration <= 0)
        recording.duration = 10;
    auto store = ClipStore::open(clipDirectory());
    return store.value()->add(movie, recording).value();
}

QString ModelRig::addStill(QColor colour) {
    const QString id = QString("%1.jpg").arg(1000 + files_++);
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QDir(backgroundDirectory()).filePath(id), "JPEG");
    return id;
}

QString ModelRig::addVideoBackground(QColor posterColour) {
    const QString number = QString::number(1000 + files_++);
    QFile movie(QDir(backgroundDirectory()).filePath(number + ".mov"));
    movie.open(QIODevice::WriteOnly);
    movie.write("movie");
    QImage poster(1920, 1080, QImage::Format_RGB32);
    poster.fill(posterColour);
    poster.save(QDir(backgroundDirectory()).filePath(number + ".jpeg"), "JPEG");
    return number + ".mov";
}

}  // namespace tavorix::fakes
