#include "capture/DeviceDiscovery.h"

#include <gtest/gtest.h>

#include "CameraFixtures.h"
#include "fakes/FakeVideoDeviceLayer.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;

using testing::camera;

std::vector<std::string> uids(const std::vector<CaptureDevice>& devices) {
    std::vector<std::string> result;
    for (const auto& device : devices)
        result.push_back(device.uid);
    return result;
}

FakeVideoDeviceLayer::Camera loopback(const char* path, const char* card) {
    auto result = camera(V4L2_PIX_FMT_YUYV, 1920, 1080, 30, path);
    result.byId.clear();
    result.card = card;
    result.driver = "v4l2 loopback";
    result.busInfo = "platform:v4l2loopback-000";
    result.capabilities |= V4L2_CAP_VIDEO_OUTPUT;
    result.isVirtual = true;
    return result;
}

TEST(DeviceDiscoveryTest, ListsCameraByStableNameWithCardLabelAndChosenFormat) {
    FakeVideoDeviceLayer layer;
    auto webcam = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080);
    webcam.card = "HD Pro Webcam C920";
    webcam.modes.push_back({V4L2_PIX_FMT_YUYV, 640, 480, {30, 15}});
    layer.plug(webcam);
    const auto devices = DeviceDiscovery::devices(layer, {});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].uid, webcam.byId);
    EXPECT_EQ(devices[0].name, "HD Pro Webcam C920");
    EXPECT_EQ(devices[0].path, "/dev/video0");
    ASSERT_TRUE(devices[0].format);
    EXPECT_EQ(devices[0].format->description(), "MJPG 1920×1080 30 fps");
    EXPECT_FALSE(devices[0].accessDenied);
}

TEST(DeviceDiscoveryTest, FallsBackToBusInfoWithoutStableName) {
    FakeVideoDeviceLayer layer;
    auto builtIn = camera(V4L2_PIX_FMT_YUYV, 1280, 720);
    builtIn.byId.clear();
    builtIn.busInfo = "usb-0000:00:14.0-5";
    layer.plug(builtIn);
    EXPECT_EQ(uids(DeviceDiscovery::devices(layer, {})),
              std::vector<std::string>{"usb-0000:00:14.0-5"});
}

TEST(DeviceDiscoveryTest, LeavesOutLoopbackOwnOutputsAndNodesThatCannotCapture) {
    FakeVideoDeviceLayer layer;
    layer.plug(camera(V4L2_PIX_FMT_MJPEG, 1920, 1080, 30, "/dev/video0"));
    // Any loopback device, whatever its label.
    layer.plug(loopback("/dev/video10", "Dummy video device (0x0000)"));
    // The virtual cameras this system feeds, even behind another driver.
    auto own = camera(V4L2_PIX_FMT_YUYV, 1920, 1080, 30, "/dev/video11");
    own.card = "Tavorix";
    layer.plug(own);
    auto obs = camera(V4L2_PIX_FMT_YUYV, 1920, 1080, 30, "/dev/video12");
    obs.card = "OBS Virtual Camera";
    layer.plug(obs);
    // The metadata node every UVC camera has beside its video node.
    auto metadata = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080, 30, "/dev/video1");
    metadata.capabilities = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    layer.plug(metadata);
    // An infrared camera with a format nothing here can read.
    layer.plug(camera(V4L2_PIX_FMT_GREY, 640, 360, 30, "/dev/video2"));

    const auto devices = DeviceDiscovery::devices(layer, {"Tavorix", "OBS Virtual Camera"});
    EXPECT_EQ(uids(devices), std::vector<std::string>{camera(0, 0, 0, 30, "/dev/video0").byId});
}

TEST(DeviceDiscoveryTest, ExcludesByIdentifierToo) {
    FakeVideoDeviceLayer layer;
    auto first = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080, 30, "/dev/video0");
    auto second = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080, 30, "/dev/video2");
    layer.plug(first);
    layer.plug(second);
    EXPECT_EQ(uids(DeviceDiscovery::devices(layer, {first.byId})),
              std::vector<std::string>{second.byId});
}

TEST(DeviceDiscoveryTest, ListsRefusedCameraAsDenied) {
    FakeVideoDeviceLayer layer;
    auto refused = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080);
    refused.denied = true;
    layer.plug(refused);
    // A refused loopback device stays out: udev says it is virtual.
    auto refusedLoopback = loopback("/dev/video10", "Dummy video device (0x0000)");
    refusedLoopback.denied = true;
    layer.plug(refusedLoopback);

    const auto devices = DeviceDiscovery::devices(layer, {});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].uid, refused.byId);
    EXPECT_EQ(devices[0].name, "Fake Camera");
    EXPECT_TRUE(devices[0].accessDenied);
    EXPECT_FALSE(devices[0].format);
}

TEST(DeviceDiscoveryTest, UnpluggedCameraIsNoLongerFound) {
    FakeVideoDeviceLayer layer;
    const auto webcam = camera(V4L2_PIX_FMT_MJPEG, 1920, 1080);
    layer.plug(webcam);
    EXPECT_TRUE(DeviceDiscovery::find(layer, {}, webcam.byId));
    layer.unplug(webcam.path);
    EXPECT_FALSE(DeviceDiscovery::find(layer, {}, webcam.byId));
    EXPECT_TRUE(DeviceDiscovery::devices(layer, {}).empty());
}

}  // namespace
}  // namespace tavorix
