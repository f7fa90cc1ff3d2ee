#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "CameraFixtures.h"
#include "capture/CameraCapture.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/ManualClock.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;
using testing::camera;
using testing::eventually;

const std::string stalled =
    "A kamera nem küld képet. Húzd ki és dugd vissza, vagy válassz másik kamerát.";

// A fake camera whose driver answers one request with an error while `refused` is set.
class RefusingLayer : public FakeVideoDeviceLayer {
public:
    std::atomic<unsigned long> request{0};
    std::atomic<int> error{0};

    int ioctl(int fd, unsigned long call, void* argument) override {
        if (call == request && error != 0) {
            errno = error;
            return -1;
        }
        return FakeVideoDeviceLayer::ioctl(fd, call, argument);
    }
};

// The camera side running a fake camera, with a clock the test moves on.
class CameraStreamTest : public ::testing::Test {
public:
    void SetUp() override {
        CameraCapture::Parts parts;
        parts.clock = clock.source();
        parts.devices = layer;
        capture = std::make_unique<CameraCapture>(std::move(parts));
    }

    void start(const FakeVideoDeviceLayer::Camera& fake) {
        layer->plug(fake);
        capture->start(fake.byId, [this](const std::string& message) {
            std::lock_guard lock(mutex);
            errors.push_back(message);
        });
        capture->queue().sync([] {});
    }
    void deliver(const std::string& path, const std::vector<uint8_t>& frame, uint32_t flags = 0) {
        ASSERT_TRUE(layer->deliver(path, frame, flags));
        ASSERT_TRUE(layer->waitUntilTaken(path));
        capture->queue().sync([] {});
    }
    std::vector<std::string> takeErrors() {
        std::lock_guard lock(mutex);
        return std::exchange(errors, {});
    }
    bool errorsArrive() {
        return eventually([&] {
            std::lock_guard lock(mutex);
            return !errors.empty();
        });
    }

    std::shared_ptr<RefusingLayer> layer = std::make_shared<RefusingLayer>();
    fakes::ManualClock clock;
    std::unique_ptr<CameraCapture> capture;
    std::mutex mutex;
    std::vector<std::string> errors;  // guarded by mutex
};

std::vector<uint8_t> picture(uint32_t pixelFormat, QColor colour) {
    return FakeVideoDeviceLayer::encode(fakes::solidBuffer(64, 48, colour), pixelFormat);
}

TEST_F(CameraStreamTest, AStreamWithoutGoodFramesIsRestartedOnceThenReported) {
    struct Case {
        const char* name;
        // What goes wrong once the stream ran; called again each time the test waits.
        void (*fault)(CameraStreamTest&, const std::string& path);
    };
    const Case cases[] = {
        {"the stream breaks (POLLERR, EIO from VIDIOC_DQBUF)",
         [](CameraStreamTest& t, const std::string& path) { t.layer->breakStream(path); }},
        {"the camera stops sending", [](CameraStreamTest&, const std::string&) {}},
        {"every frame is corrupt",
         [](CameraStreamTest& t, const std::string& path) {
             auto cut = FakeVideoDeviceLayer::spoil(picture(V4L2_PIX_FMT_MJPEG, Qt::red),
                                                    FakeVideoDeviceLayer::JpegFlaw::cutShort);
             t.deliver(path, cut);
         }},
        {"every buffer is flagged as an error",
         [](CameraStreamTest& t, const std::string& path) {
             t.deliver(path, picture(V4L2_PIX_FMT_MJPEG, Qt::red), V4L2_BUF_FLAG_ERROR);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30);
        start(fake);
        ASSERT_EQ(layer->streamStarts(fake.path), 1);
        deliver(fake.path, picture(V4L2_PIX_FMT_MJPEG, Qt::blue));
        const auto shown = capture->latest();
        ASSERT_TRUE(shown);

        c.fault(*this, fake.path);
        clock.advance(2.1);
        ASSERT_TRUE(eventually([&] { return layer->streamStarts(fake.path) == 2; }));
        EXPECT_TRUE(takeErrors().empty());
        // The last good frame stays for the engine to send again.
        ASSERT_TRUE(capture->latest());
        EXPECT_TRUE(capture->latest()->pixels.isSameAs(shown->pixels));

        c.fault(*this, fake.path);
        clock.advance(2.1);
        ASSERT_TRUE(errorsArrive());
        EXPECT_EQ(takeErrors(), std::vector<std::string>{stalled});
        EXPECT_EQ(layer->streamStarts(fake.path), 2);
        EXPECT_TRUE(capture->latest());
        layer->unplug(fake.path);
    }
}

TEST_F(CameraStreamTest, AGoodFrameAfterTheRestartMeansAllIsWell) {
    const auto fake = camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30);
    start(fake);
    layer->breakStream(fake.path);
    clock.advance(2.1);
    ASSERT_TRUE(eventually([&] { return layer->streamStarts(fake.path) == 2; }));
    deliver(fake.path, picture(V4L2_PIX_FMT_MJPEG, Qt::green));
    EXPECT_GT(fakes::colourAt(capture->latest()->pixels, 10, 10).green(), 240);
    // A later stall is met with a restart again, not a report.
    clock.advance(2.1);
    ASSERT_TRUE(eventually([&] { return layer->streamStarts(fake.path) == 3; }));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(CameraStreamTest, ARawFormatRefusedForBandwidthRunsAsMjpegOfTheSameSizeAndRate) {
    auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30);
    fake.modes = {{V4L2_PIX_FMT_YUYV, 64, 48, {30}}, {V4L2_PIX_FMT_MJPEG, 64, 48, {30}}};
    fake.usbBandwidth = 64 * 48 * 2 * 20;  // raw 64 × 48 fits only up to 20 fps
    start(fake);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(layer->format(fake.path), (CaptureFormat{V4L2_PIX_FMT_MJPEG, 64, 48, 1, 30}));
    EXPECT_TRUE(capture->status().running);
    deliver(fake.path, picture(V4L2_PIX_FMT_MJPEG, Qt::blue));
    EXPECT_TRUE(capture->latest());
}

TEST_F(CameraStreamTest, AStartTheDriverRefusesSaysWhy) {
    struct Case {
        const char* name;
        unsigned long request;
        int error;
        std::string message;
    };
    const Case cases[] = {
        {"buffers held elsewhere", VIDIOC_REQBUFS, EBUSY,
         "A kamera nem indult el: a kamerát egy másik program használja"},
        {"not enough USB bandwidth, no MJPEG", VIDIOC_STREAMON, ENOSPC,
         "A kamera nem indult el: nincs elég szabad USB-sávszélesség; dugd a kamerát másik "
         "USB-portba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        layer->request = c.request;
        layer->error = c.error;
        const auto fake = camera(V4L2_PIX_FMT_YUYV, 64, 48, 30, "/dev/video3");
        start(fake);
        EXPECT_EQ(takeErrors(), std::vector<std::string>{c.message});
        EXPECT_FALSE(capture->status().running);
        layer->unplug(fake.path);
        layer->error = 0;
    }
}

}  // namespace
}  // namespace tavorix
