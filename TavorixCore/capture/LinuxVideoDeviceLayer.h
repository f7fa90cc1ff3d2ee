#pragma once

#include <map>

#include "base/Mutex.h"
#include "capture/VideoDeviceLayer.h"

struct udev_monitor;

namespace tavorix {

// The video device layer of the running system: libudev for the node list and hot-plug
// events, the kernel for everything done on a node.
// Thread safety: any thread; each call makes its own udev context, monitors are kept in
// `monitors_` (guarded by `mutex_`).
class LinuxVideoDeviceLayer : public VideoDeviceLayer {
public:
    LinuxVideoDeviceLayer() = default;
    ~LinuxVideoDeviceLayer() override;
    LinuxVideoDeviceLayer(const LinuxVideoDeviceLayer&) = delete;
    LinuxVideoDeviceLayer& operator=(const LinuxVideoDeviceLayer&) = delete;

    std::vector<Node> nodes() override;
    int openMonitor() override;
    std::optional<Event> receiveEvent(int monitor) override;

    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(std::size_t length, int fd, off_t offset) override;
    int munmap(void* address, std::size_t length) override;
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override;

private:
    Mutex mutex_;
    std::map<int, udev_monitor*> monitors_ TAVORIX_GUARDED_BY(mutex_);  // keyed by the monitor's fd
};

}  // namespace tavorix
