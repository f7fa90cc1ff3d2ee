#include "capture/DeviceWatcher.h"

#include <gtest/gtest.h>

#include <mutex>

#include "CameraFixtures.h"
#include "fakes/FakeVideoDeviceLayer.h"

namespace tavorix {
namespace {

using fakes::FakeVideoDeviceLayer;

TEST(DeviceWatcherTest, TellsWhenCamerasComeAndGo) {
    auto layer = std::make_shared<FakeVideoDeviceLayer>();
    std::mutex mutex;
    std::vector<std::pair<DeviceWatcher::Change, std::string>> seen;
    DeviceWatcher watcher(layer, [&](DeviceWatcher::Change change, const std::string& path) {
        std::lock_guard lock(mutex);
        seen.emplace_back(change, path);
    });
    ASSERT_TRUE(watcher.isWatching());
    layer->plug(testing::camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30, "/dev/video4"));
    layer->unplug("/dev/video4");
    ASSERT_TRUE(testing::eventually([&] {
        std::lock_guard lock(mutex);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen[0], std::pair(DeviceWatcher::Change::connected, std::string("/dev/video4")));
    EXPECT_EQ(seen[1], std::pair(DeviceWatcher::Change::disconnected, std::string("/dev/video4")));
}

}  // namespace
}  // namespace tavorix
