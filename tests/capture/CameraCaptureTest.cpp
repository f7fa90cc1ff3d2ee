#include "capture/CameraCapture.h"

#include <gtest/gtest.h>

#include <mutex>

#include "CameraFixtures.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/ManualClock.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;

using fakes::colourAt;
using fakes::rectangleMask;
using fakes::solidBuffer;
using testing::camera;

constexpr int maskWidth = 256;
constexpr int maskHeight = 144;

// The camera side on a fake camera, a hand-set clock and a segmentation with a known mask:
// the left half of the picture is the person.
class CameraCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        make(rectangleMask(maskWidth, maskHeight, 0, 0, maskWidth / 2, maskHeight));
    }

    void make(std::optional<PixelBuffer> mask) {
        capture.reset();
        CameraCapture::Parts parts;
        parts.segmentation =
            std::make_unique<fakes::FakeSegmentation>(segmentations, std::move(mask));
        parts.clock = clock.source();
        parts.devices = layer;
        parts.virtualCameras = {"Tavorix", "OBS Virtual Camera"};
        capture = std::make_unique<CameraCapture>(std::move(parts));
    }

    // Hands a buffer to the camera side as its session would, and waits for it.
    void feed(const PixelBuffer& buffer, double seconds = 1.0) {
        capture->queue().sync(
            [&] { capture->receive(buffer, MediaTime::fromSeconds(seconds, 600)); });
    }

    void start(const std::string& id) {
        capture->start(id, [this](const std::string& message) {
            std::lock_guard lock(mutex);
            errors.push_back(message);
        });
        capture->queue().sync([] {});
    }

    // One frame through the fake camera, all the way to the camera side.
    void deliver(const std::string& path, const std::vector<uint8_t>& frame) {
        ASSERT_TRUE(layer->deliver(path, frame));
        ASSERT_TRUE(layer->waitUntilTaken(path));
        capture->queue().sync([] {});
    }

    std::vector<std::string> takeErrors() {
        std::lock_guard lock(mutex);
        return std::exchange(errors, {});
    }

    std::shared_ptr<FakeVideoDeviceLayer> layer = std::make_shared<FakeVideoDeviceLayer>();
    fakes::ManualClock clock;
    std::shared_ptr<std::atomic<int>> segmentations = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<CameraCapture> capture;
    std::mutex mutex;
    std::vector<std::string> errors;  // guarded by mutex
};

// --- process ---

TEST_F(CameraCaptureTest, PassThroughPublishesTheCameraBufferItself) {
    const PixelBuffer buffer = solidBuffer(640, 480, QColor(30, 20, 10));
    feed(buffer);
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->pixels.isSameAs(buffer));
    EXPECT_FALSE(frame->person);
    EXPECT_FALSE(frame->mask);
    EXPECT_EQ(*segmentations, 0);
}

TEST_F(CameraCaptureTest, ZoomAloneRendersFullSizeWithoutSegmenting) {
    capture->setZoom(1.5);
    feed(solidBuffer(640, 480, QColor(30, 20, 10)));
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.width(), 1920);
    EXPECT_EQ(frame->pixels.height(), 1080);
    EXPECT_EQ(colourAt(frame->pixels, 960, 540), QColor(30, 20, 10, 255));
    EXPECT_FALSE(frame->person);
    EXPECT_EQ(*segmentations, 0);
}

TEST_F(CameraCaptureTest, EffectsWithoutBackgroundGivePersonAndMask) {
    capture->setNeedsMask(true);
    const PixelBuffer buffer = solidBuffer(640, 480, QColor(30, 20, 10));
    feed(buffer);
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->person);
    ASSERT_TRUE(frame->mask);
    EXPECT_FALSE(frame->pixels.isSameAs(buffer));
    EXPECT_EQ(frame->pixels.width(), 1920);
    EXPECT_EQ(frame->person->width(), 1920);
    EXPECT_EQ(frame->mask->width(), maskWidth);
    // The picture itself is the camera's, untouched by any background.
    EXPECT_EQ(colourAt(frame->pixels, 1800, 540), QColor(30, 20, 10, 255));
    EXPECT_EQ(*segmentations, 1);
}

TEST_F(CameraCaptureTest, ImageBackgroundReplacesTheRoomBesideThePerson) {
    capture->setBackground(
        Background::still(Image::fromPixelBuffer(solidBuffer(1920, 1080, QColor(255, 0, 0)))));
    feed(solidBuffer(640, 480, QColor(0, 100, 200)));
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->person && frame->mask);
    EXPECT_EQ(colourAt(frame->pixels, 200, 540), QColor(0, 100, 200, 255));
    EXPECT_EQ(colourAt(frame->pixels, 1700, 540), QColor(255, 0, 0, 255));
    EXPECT_EQ(colourAt(*frame->person, 1700, 540), QColor(0, 100, 200, 255));
}

TEST_F(CameraCaptureTest, BackgroundWithoutMaskPublishesNothingNew) {
    const PixelBuffer first = solidBuffer(640, 480, QColor(3, 2, 1));
    feed(first);
    make(std::nullopt);
    feed(first);
    capture->setBackground(Background::blurred(0.5));
    feed(solidBuffer(640, 480, QColor(9, 9, 9)));
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->pixels.isSameAs(first));
    EXPECT_EQ(*segmentations, 1);
}

// --- standby ---

TEST_F(CameraCaptureTest, StandbyParksFramesAndPublishesTheNewestOnLeaving) {
    feed(solidBuffer(64, 48, QColor(0, 0, 0)));
    capture->setStandby(true);
    capture->queue().sync([] {});
    EXPECT_FALSE(capture->latest());
    const PixelBuffer older = solidBuffer(64, 48, QColor(1, 1, 1));
    const PixelBuffer newer = solidBuffer(64, 48, QColor(2, 2, 2));
    feed(older);
    feed(newer);
    EXPECT_FALSE(capture->latest());
    capture->setStandby(false);
    capture->queue().sync([] {});
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->pixels.isSameAs(newer));
}

TEST_F(CameraCaptureTest, LeavingStandbyWithNothingParkedLeavesLatestEmpty) {
    feed(solidBuffer(64, 48, QColor(0, 0, 0)));
    capture->setStandby(true);
    capture->setStandby(false);
    capture->queue().sync([] {});
    EXPECT_FALSE(capture->latest());
    feed(solidBuffer(64, 48, QColor(0, 0, 0)));
    EXPECT_TRUE(capture->latest());
}

TEST_F(CameraCaptureTest, StandbyWarmsThePipelineAtMostOnceASecond) {
    capture->setNeedsMask(true);
    capture->setStandby(true);
    const PixelBuffer buffer = solidBuffer(64, 48, QColor(5, 5, 5));
    const std::vector<std::pair<double, int>> steps = {{0.0, 1},  {0.5, 1}, {1.0, 1},
                                                       {1.01, 2}, {1.6, 2}, {2.5, 3}};
    const double start = 100.0;
    for (auto [offset, expected] : steps) {
        clock.set(start + offset);
        feed(buffer);
        EXPECT_EQ(*segmentations, expected) << "at +" << offset << " s";
        EXPECT_FALSE(capture->latest());
    }
    capture->setStandby(false);
    capture->queue().sync([] {});
    EXPECT_EQ(*segmentations, 4);
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->mask);
}

// --- devices and sessions ---

TEST_F(CameraCaptureTest, RunsTheChosenCameraEndToEnd) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 640, 480);
    layer->plug(fake);
    start(fake.byId);
    EXPECT_TRUE(takeErrors().empty());
    const auto status = capture->status();
    EXPECT_EQ(status.deviceID, fake.byId);
    EXPECT_TRUE(status.running);
    EXPECT_TRUE(status.connected);
    deliver(fake.path, FakeVideoDeviceLayer::encode(solidBuffer(640, 480, QColor(200, 0, 0)),
                                                    V4L2_PIX_FMT_MJPEG));
    auto frame = capture->latest();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.width(), 640);
    EXPECT_NEAR(colourAt(frame->pixels, 320, 240).red(), 200, 3);
    EXPECT_EQ(colourAt(frame->pixels, 320, 240).alpha(), 255);
}

TEST_F(CameraCaptureTest, StartWithTheRunningCameraDoesNothingAndAfterStopOnlyRestarts) {
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48);
    layer->plug(fake);
    start(fake.byId);
    const int opens = layer->opens(fake.path);
    const auto frame =
        FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV);
    deliver(fake.path, frame);
    const auto before = capture->latest();
    ASSERT_TRUE(before);

    start(fake.byId);
    EXPECT_EQ(layer->opens(fake.path), opens);
    EXPECT_TRUE(capture->latest()->pixels.isSameAs(before->pixels));

    capture->stop();
    capture->queue().sync([] {});
    EXPECT_FALSE(capture->latest());
    EXPECT_FALSE(layer->isStreaming(fake.path));
    EXPECT_FALSE(capture->status().running);
    EXPECT_TRUE(capture->status().connected);

    start(fake.byId);
    EXPECT_EQ(layer->opens(fake.path), opens);
    EXPECT_TRUE(layer->isStreaming(fake.path));
    deliver(fake.path, frame);
    EXPECT_TRUE(capture->latest());
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(CameraCaptureTest, SwitchingCamerasDropsTheOldFrameAndFeedsFromTheNewOne) {
    const auto first = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30, "/dev/video0");
    const auto second = camera(V4L2_PIX_FMT_YUYV, 32, 24, 30, "/dev/video2");
    layer->plug(first);
    layer->plug(second);
    start(first.byId);
    deliver(first.path,
            FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV));
    start(second.byId);
    EXPECT_FALSE(capture->latest());
    EXPECT_FALSE(layer->isStreaming(first.path));
    deliver(second.path,
            FakeVideoDeviceLayer::encode(solidBuffer(32, 24, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV));
    ASSERT_TRUE(capture->latest());
    EXPECT_EQ(capture->latest()->pixels.width(), 32);
    EXPECT_EQ(capture->status().deviceID, second.byId);
}

TEST_F(CameraCaptureTest, FrameParkedFromThePreviousCameraIsNotPublishedAfterTheSwitch) {
    const auto first = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30, "/dev/video0");
    const auto second = camera(V4L2_PIX_FMT_YUYV, 32, 24, 30, "/dev/video2");
    layer->plug(first);
    layer->plug(second);
    start(first.byId);
    capture->setStandby(true);
    deliver(first.path,
            FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV));
    start(second.byId);
    capture->setStandby(false);
    capture->queue().sync([] {});
    EXPECT_FALSE(capture->latest());
    deliver(second.path,
            FakeVideoDeviceLayer::encode(solidBuffer(32, 24, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV));
    ASSERT_TRUE(capture->latest());
    EXPECT_EQ(capture->latest()->pixels.width(), 32);
}

TEST_F(CameraCaptureTest, UnknownCameraIsReportedAndThePreviousOneKeepsRunning) {
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48);
    layer->plug(fake);
    start(fake.byId);
    start("/dev/v4l/by-id/usb-Nobody-video-index0");
    EXPECT_EQ(takeErrors(), std::vector<std::string>{"A kiválasztott kamera nem elérhető."});
    EXPECT_EQ(capture->status().deviceID, fake.byId);
    EXPECT_TRUE(capture->status().running);
}

TEST_F(CameraCaptureTest, UnpluggedCameraIsReportedNotConnectedAndCannotBeStarted) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48);
    layer->plug(fake);
    start(fake.byId);
    layer->unplug(fake.path);
    EXPECT_TRUE(testing::eventually([&] { return !capture->status().running; }));
    EXPECT_FALSE(capture->status().connected);
    EXPECT_TRUE(capture->devices().empty());

    start(fake.byId);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{"A kiválasztott kamera nem elérhető."});

    // Plugged back in (maybe on another node), the same identifier finds it again.
    auto back = fake;
    back.path = "/dev/video3";
    layer->plug(back);
    start(fake.byId);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_TRUE(capture->status().running);
    EXPECT_TRUE(capture->status().connected);
}

TEST_F(CameraCaptureTest, RefusedCameraIsAVisibleState) {
    auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48);
    fake.denied = true;
    layer->plug(fake);
    const auto devices = capture->devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].accessDenied);
    start(fake.byId);
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>{
                  "A kamera nem indult el: nincs jogosultság a kamera használatához"});
    const auto status = capture->status();
    EXPECT_TRUE(status.accessDenied);
    EXPECT_FALSE(status.running);
    EXPECT_FALSE(status.deviceID);
}

TEST_F(CameraCaptureTest, RefusalIsForgottenByTheNextStart) {
    const auto running = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30, "/dev/video0");
    auto refused = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30, "/dev/video2");
    refused.denied = true;
    layer->plug(running);
    layer->plug(refused);
    start(running.byId);
    start(refused.byId);
    ASSERT_TRUE(capture->status().accessDenied);
    // The running camera asked for again: nothing to do, and nothing refused.
    start(running.byId);
    EXPECT_FALSE(capture->status().accessDenied);
    EXPECT_TRUE(capture->status().running);

    start(refused.byId);
    ASSERT_TRUE(capture->status().accessDenied);
    takeErrors();
    start("/dev/v4l/by-id/usb-Nobody-video-index0");
    EXPECT_EQ(takeErrors(), std::vector<std::string>{"A kiválasztott kamera nem elérhető."});
    EXPECT_FALSE(capture->status().accessDenied);
}

TEST_F(CameraCaptureTest, CorruptMjpegFrameIsDroppedAndTheLastGoodOneStays) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48);
    layer->plug(fake);
    start(fake.byId);
    const auto good =
        FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(0, 200, 0)), V4L2_PIX_FMT_MJPEG);
    deliver(fake.path, good);
    const auto shown = capture->latest();
    ASSERT_TRUE(shown);
    std::vector<uint8_t> corrupt(good.begin(), good.begin() + long(good.size() / 2));
    deliver(fake.path, corrupt);
    ASSERT_TRUE(capture->latest());
    EXPECT_TRUE(capture->latest()->pixels.isSameAs(shown->pixels));
}

TEST_F(CameraCaptureTest, LoopbackDevicesAreNeverListed) {
    layer->plug(camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30, "/dev/video0"));
    auto loopback = camera(V4L2_PIX_FMT_YUYV, 1920, 1080, 30, "/dev/video10");
    loopback.byId.clear();
    loopback.card = "Dummy video device (0x0000)";
    loopback.driver = "v4l2 loopback";
    loopback.isVirtual = true;
    layer->plug(loopback);
    // Our own output and the OBS one, even if a driver other than v4l2loopback provides them.
    for (const char* label : {"Tavorix", "OBS Virtual Camera"}) {
        auto output = camera(V4L2_PIX_FMT_YUYV, 1920, 1080, 30,
                             label[0] == 'T' ? "/dev/video11" : "/dev/video12");
        output.card = label;
        layer->plug(output);
    }
    const auto devices = capture->devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, "/dev/video0");
    start(loopback.busInfo);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{"A kiválasztott kamera nem elérhető."});
}

TEST_F(CameraCaptureTest, ReportsDevicesComingAndGoing) {
    std::mutex changesMutex;
    std::vector<DeviceWatcher::Change> changes;
    capture->setOnDeviceChange([&](DeviceWatcher::Change change, const std::string&) {
        std::lock_guard lock(changesMutex);
        changes.push_back(change);
    });
    capture->queue().sync([] {});
    layer->plug(camera(V4L2_PIX_FMT_MJPEG, 64, 48));
    layer->unplug("/dev/video0");
    ASSERT_TRUE(testing::eventually([&] {
        std::lock_guard lock(changesMutex);
        return changes.size() == 2;
    }));
    EXPECT_EQ(changes,
              (std::vector{DeviceWatcher::Change::connected, DeviceWatcher::Change::disconnected}));
}

}  // namespace
}  // namespace tavorix
