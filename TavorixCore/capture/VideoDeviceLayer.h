#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavorix {

// Every access the camera code makes to the system's video devices: udev's list of video4linux
// nodes and its hot-plug events, the device nodes, their ioctls, buffer mapping and waiting.
// The system layer talks to the kernel and udev; FakeVideoDeviceLayer stands in for tests.
// Calls follow the system's conventions: −1 (or MAP_FAILED) with errno set on failure.
// Thread safety: every call may come from any thread.
class VideoDeviceLayer {
public:
    // A video4linux node as udev knows it, before it is opened.
    struct Node {
        std::string path;  // the device node, /dev/videoN
        std::vector<std::string>
            links;               // its symbolic links (/dev/v4l/by-id/…, /dev/v4l/by-path/…)
        std::string label;       // the card label the driver gives it
        bool capture = false;    // udev reports the node as able to capture video
        bool isVirtual = false;  // not backed by hardware (a loopback device)
    };

    enum class Change { added, removed };
    struct Event {
        Change change;
        std::string path;
    };

    virtual ~VideoDeviceLayer() = default;

    virtual std::vector<Node> nodes() = 0;

    // A handle that becomes readable for `poll` when a video4linux node comes or goes; −1 when
    // the system cannot watch. Closed with `close`.
    virtual int openMonitor() = 0;
    // The next pending event of a monitor handle; none when there is none.
    virtual std::optional<Event> receiveEvent(int monitor) = 0;

    virtual int open(const std::string& path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    // A shared read-write mapping of a device buffer.
    virtual void* mmap(std::size_t length, int fd, off_t offset) = 0;
    virtual int munmap(void* address, std::size_t length) = 0;
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;

    // The layer of the running system (udev and the kernel's device nodes).
    static std::shared_ptr<VideoDeviceLayer> system();
};

}  // namespace tavorix
