#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "capture/VideoDeviceLayer.h"

namespace tavorix {

// Tells when a video device comes or goes (udev hot-plug), on a thread of its own. A monitor
// that fails (udev's netlink socket overflows and reports an error) is replaced by a new one,
// so watching goes on; the events it lost are not told.
// Queue: its own thread calls the callback; made and destroyed on any one thread.
class DeviceWatcher {
public:
    enum class Change { connected, disconnected };
    using Callback = std::function<void(Change change, const std::string& path)>;

    // Starts watching at once.
    DeviceWatcher(std::shared_ptr<VideoDeviceLayer> layer, Callback callback);
    // Stops and waits for the thread: no callback runs once it has returned.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // False when the system cannot report hot-plug events.
    bool isWatching() const { return watching_; }

private:
    void watch();
    // Closes the failed monitor and opens another, trying again until it has one or stops.
    void reopen();

    const std::shared_ptr<VideoDeviceLayer> layer_;
    const Callback callback_;
    int monitor_;  // the watching thread's once it runs
    const bool watching_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tavorix
