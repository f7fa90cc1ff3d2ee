#include "capture/CameraSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "CameraFixtures.h"
#include "capture/DeviceDiscovery.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;

using fakes::solidBuffer;
using testing::camera;

// What reached the delivery queue.
struct Received {
    std::mutex mutex;
    std::vector<std::pair<PixelBuffer, MediaTime>> frames;

    CameraSession::FrameHandler handler() {
        return [this](const PixelBuffer& buffer, MediaTime time) {
            std::lock_guard lock(mutex);
            frames.emplace_back(buffer, time);
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

class CameraSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<CameraSession> open(const FakeVideoDeviceLayer::Camera& fake) {
        layer->plug(fake);
        auto device = DeviceDiscovery::find(*layer, {}, fake.byId);
        EXPECT_TRUE(device);
        if (!device)
            return nullptr;
        auto opened = CameraSession::open(layer, *device);
        EXPECT_TRUE(opened);
        return std::move(*opened);
    }

    // Hands a frame to the camera and waits until it has been taken and passed on.
    void deliverAndSettle(const std::string& path, const std::vector<uint8_t>& frame) {
        ASSERT_TRUE(layer->deliver(path, frame));
        ASSERT_TRUE(layer->waitUntilTaken(path));
        queue.sync([] {});
    }

    std::shared_ptr<FakeVideoDeviceLayer> layer = std::make_shared<FakeVideoDeviceLayer>();
    SerialQueue queue{"test.capture"};
    Received received;
};

TEST_F(CameraSessionTest, SetsTheChosenFormatAndRate) {
    auto fake = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080, 15);
    fake.modes = {{V4L2_PIX_FMT_MJPEG, 1920, 1080, {15, 30}}, {V4L2_PIX_FMT_YUYV, 640, 480, {30}}};
    auto session = open(fake);
    ASSERT_TRUE(session);
    const CaptureFormat expected{V4L2_PIX_FMT_MJPEG, 1920, 1080, 1, 30};
    EXPECT_EQ(layer->format(fake.path), expected);
    EXPECT_EQ(session->format(), expected);
}

TEST_F(CameraSessionTest, DeliversFramesStampedAtTheCameraRate) {
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 25);
    auto session = open(fake);
    ASSERT_TRUE(session->start(queue, received.handler()));
    EXPECT_TRUE(session->running());
    EXPECT_TRUE(layer->isStreaming(fake.path));
    const auto frame =
        FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(30, 200, 10)), V4L2_PIX_FMT_YUYV);
    for (int i = 0; i < 3; ++i)
        deliverAndSettle(fake.path, frame);
    ASSERT_EQ(received.count(), 3u);
    const PixelBuffer& first = received.frames[0].first;
    EXPECT_EQ(first.width(), 64);
    EXPECT_EQ(first.height(), 48);
    EXPECT_NEAR(first.row(20)[4 * 20 + 1], 200, 4);
    EXPECT_EQ(first.row(20)[4 * 20 + 3], 255);
    const double start = received.frames[0].second.seconds();
    EXPECT_NEAR(received.frames[1].second.seconds() - start, 0.04, 1e-6);
    EXPECT_NEAR(received.frames[2].second.seconds() - start, 0.08, 1e-6);
}

TEST_F(CameraSessionTest, PassesOnOnlyTheNewestOfSeveralWaitingFrames) {
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30);
    auto session = open(fake);
    ASSERT_TRUE(session->start(queue, received.handler()));
    layer->hold(fake.path, true);
    for (uint8_t red : {50, 100, 150}) {
        ASSERT_TRUE(layer->deliver(
            fake.path, FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(red, 0, 0)),
                                                    V4L2_PIX_FMT_YUYV)));
    }
    layer->hold(fake.path, false);
    ASSERT_TRUE(layer->waitUntilTaken(fake.path));
    queue.sync([] {});
    ASSERT_EQ(received.count(), 1u);
    EXPECT_NEAR(received.frames[0].first.row(10)[4 * 10 + 2], 150, 4);
    EXPECT_EQ(session->lateFrames(), 2u);
}

TEST_F(CameraSessionTest, DropsCorruptMjpegAndGoesOn) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30);
    auto session = open(fake);
    ASSERT_TRUE(session->start(queue, received.handler()));
    auto good =
        FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(200, 0, 0)), V4L2_PIX_FMT_MJPEG);
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() * 2 / 3));
    deliverAndSettle(fake.path, truncated);
    EXPECT_EQ(received.count(), 0u);
    EXPECT_EQ(session->corruptFrames(), 1u);
    deliverAndSettle(fake.path, good);
    EXPECT_EQ(received.count(), 1u);
    EXPECT_TRUE(session->running());
}

TEST_F(CameraSessionTest, StopGivesTheBuffersBackAndRestartDeliversAgain) {
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30);
    auto session = open(fake);
    const auto frame =
        FakeVideoDeviceLayer::encode(solidBuffer(64, 48, QColor(0, 0, 0)), V4L2_PIX_FMT_YUYV);
    ASSERT_TRUE(session->start(queue, received.handler()));
    deliverAndSettle(fake.path, frame);
    session->stop();
    EXPECT_FALSE(session->running());
    EXPECT_TRUE(session->connected());
    EXPECT_FALSE(layer->isStreaming(fake.path));
    EXPECT_FALSE(layer->deliver(fake.path, frame));
    // Another reader may take the device now that the buffers are back.
    auto device = DeviceDiscovery::find(*layer, {}, fake.byId);
    auto other = CameraSession::open(layer, *device);
    ASSERT_TRUE(other);
    other.value().reset();

    ASSERT_TRUE(session->start(queue, received.handler()));
    deliverAndSettle(fake.path, frame);
    EXPECT_EQ(received.count(), 2u);
}

TEST_F(CameraSessionTest, UnpluggedCameraStopsAndReportsNotConnected) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30);
    auto session = open(fake);
    ASSERT_TRUE(session->start(queue, received.handler()));
    layer->unplug(fake.path);
    EXPECT_TRUE(testing::eventually([&] { return !session->running(); }));
    EXPECT_FALSE(session->connected());
    EXPECT_FALSE(session->start(queue, received.handler()));
    EXPECT_FALSE(session->running());
}

TEST_F(CameraSessionTest, OpenFailuresCarryTheirKind) {
    auto refused = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30, "/dev/video0");
    refused.denied = true;
    layer->plug(refused);
    CaptureDevice device{refused.byId, "Fake Camera", refused.path, std::nullopt, true};
    auto denied = CameraSession::open(layer, device);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind, CameraError::Kind::accessDenied);
    EXPECT_EQ(denied.error().message, "nincs jogosultság a kamera használatához");

    device.path = "/dev/video7";
    auto missing = CameraSession::open(layer, device);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, CameraError::Kind::missing);

    // A second reader while the first streams: the format cannot be set.
    const auto shared = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30, "/dev/video2");
    auto first = open(shared);
    ASSERT_TRUE(first->start(queue, received.handler()));
    auto second = CameraSession::open(layer, *DeviceDiscovery::find(*layer, {}, shared.byId));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, CameraError::Kind::busy);
}

// A fake camera whose driver refuses one buffer call: the `call`-th `request` (from 0) fails.
class RefusingLayer : public FakeVideoDeviceLayer {
public:
    RefusingLayer(unsigned long request, int call) : request_(request), call_(call) {}

    int ioctl(int fd, unsigned long request, void* argument) override {
        if (request == request_ && calls_++ == call_) {
            errno = EIO;
            return -1;
        }
        return FakeVideoDeviceLayer::ioctl(fd, request, argument);
    }

private:
    const unsigned long request_;
    const int call_;
    std::atomic<int> calls_{0};
};

struct RefusedBufferCase {
    const char* name;
    unsigned long request;
    int call;
};

class CameraSessionRefusedBuffers : public ::testing::TestWithParam<RefusedBufferCase> {};

TEST_P(CameraSessionRefusedBuffers, StartFailsAndGivesEveryBufferBack) {
    auto layer = std::make_shared<RefusingLayer>(GetParam().request, GetParam().call);
    const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30);
    layer->plug(fake);
    const auto device = DeviceDiscovery::find(*layer, {}, fake.byId);
    ASSERT_TRUE(device);
    auto opened = CameraSession::open(layer, *device);
    ASSERT_TRUE(opened);
    auto session = std::move(*opened);
    SerialQueue queue{"test.capture"};
    Received received;
    EXPECT_FALSE(session->start(queue, received.handler()));
    EXPECT_FALSE(session->running());
    EXPECT_FALSE(layer->isStreaming(fake.path));
    // The driver holds nothing for the failed handle: another reader takes the camera.
    auto other = CameraSession::open(layer, *device);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other.value()->start(queue, received.handler()));
}

INSTANTIATE_TEST_SUITE_P(Calls, CameraSessionRefusedBuffers,
                         ::testing::Values(RefusedBufferCase{"FirstQuery", VIDIOC_QUERYBUF, 0},
                                           RefusedBufferCase{"SecondQueue", VIDIOC_QBUF, 1},
                                           RefusedBufferCase{"LastQueue", VIDIOC_QBUF, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavorix
