#include "capture/DeviceWatcher.h"

#include <cerrno>

namespace tavorix {

namespace {
constexpr int pollTimeoutMs = 100;
}

DeviceWatcher::DeviceWatcher(std::shared_ptr<VideoDeviceLayer> layer, Callback callback)
    : layer_(std::move(layer)), callback_(std::move(callback)), monitor_(layer_->openMonitor()) {
    if (monitor_ >= 0)
        thread_ = std::thread([this] { watch(); });
}

DeviceWatcher::~DeviceWatcher() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (monitor_ >= 0)
        layer_->close(monitor_);
}

void DeviceWatcher::watch() {
    while (!stopping_) {
        pollfd wait{monitor_, POLLIN, 0};
        const int ready = layer_->poll(&wait, 1, pollTimeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        if (wait.revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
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
