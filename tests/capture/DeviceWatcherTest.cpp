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

TEST(DeviceWatcherTest, WatchesOnAfterTheMonitorFails) {
    auto layer = std::make_shared<FakeVideoDeviceLayer>();
    std::mutex mutex;
    std::vector<std::string> connected;
    DeviceWatcher watcher(layer, [&](DeviceWatcher::Change change, const std::string& path) {
        std::lock_guard lock(mutex);
        if (change == DeviceWatcher::Change::connected)
            connected.push_back(path);
    });
    ASSERT_TRUE(watcher.isWatching());
    for (const char* path : {"/dev/video2", "/dev/video3"}) {
        layer->breakMonitors();
        // Plugged in until a new monitor has seen it.
        ASSERT_TRUE(testing::eventually([&] {
            layer->plug(testing::camera(V4L2_PIX_FMT_MJPEG, 64, 48, 30, path));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            return !connected.empty() && connected.back() == path;
        }));
    }
    EXPECT_TRUE(watcher.isWatching());
}

}  // namespace
}  // namespace tavorix
