#include "capture/DeviceWatcher.h"

#include <cerrno>
#include <chrono>

namespace tavorix {

namespace {
constexpr int pollTimeoutMs = 100;
}

DeviceWatcher::DeviceWatcher(std::shared_ptr<VideoDeviceLayer> layer, Callback callback)
    : layer_(std::move(layer)),
      callback_(std::move(callback)),
      monitor_(layer_->openMonitor()),
      watching_(monitor_ >= 0) {
    if (watching_)
        thread_ = std::thread([this] { watch(); });
}

DeviceWatcher::~DeviceWatcher() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (monitor_ >= 0)
        layer_->close(monitor_);
}

void DeviceWatcher::reopen() {
    layer_->close(monitor_);
    monitor_ = -1;
    while (!stopping_) {
        monitor_ = layer_->openMonitor();
        if (monitor_ >= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollTimeoutMs));
    }
}

void DeviceWatcher::watch() {
    while (!stopping_) {
        pollfd wait{monitor_, POLLIN, 0};
        const int ready = layer_->poll(&wait, 1, pollTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready > 0 && (wait.revents & (POLLERR | POLLHUP | POLLNVAL)))) {
            reopen();
            continue;
        }
        if (ready == 0)
            continue;
        while (auto event = layer_->receiveEvent(monitor_)) {
            if (stopping_)
                return;
            callback_(event->change == VideoDeviceLayer::Change::added ? Change::connected
                                                                       : Change::disconnected,
                      event->path);
        }
    }
}

}  // namespace tavorix
