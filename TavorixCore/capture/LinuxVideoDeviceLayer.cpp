#include "capture/LinuxVideoDeviceLayer.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavorix {

namespace {

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevDeleter>;

bool startsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

VideoDeviceLayer::Node nodeOf(udev_device* device, const char* path) {
    VideoDeviceLayer::Node node;
    node.path = path;
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link;
         link = udev_list_entry_get_next(link)) {
        node.links.emplace_back(udev_list_entry_get_name(link));
    }
    if (const char* name = udev_device_get_sysattr_value(device, "name"))
        node.label = name;
    const char* capabilities = udev_device_get_property_value(device, "ID_V4L_CAPABILITIES");
    node.capture = capabilities && std::strstr(capabilities, ":capture:") != nullptr;
    node.isVirtual = startsWith(udev_device_get_devpath(device), "/devices/virtual/");
    return node;
}

}  // namespace

std::shared_ptr<VideoDeviceLayer> VideoDeviceLayer::system() {
    static const std::shared_ptr<VideoDeviceLayer> layer =
        std::make_shared<LinuxVideoDeviceLayer>();
    return layer;
}

LinuxVideoDeviceLayer::~LinuxVideoDeviceLayer() {
    for (auto& [fd, monitor] : monitors_) {
        udev* context = udev_monitor_get_udev(monitor);
        udev_monitor_unref(monitor);
        udev_unref(context);
    }
}

std::vector<VideoDeviceLayer::Node> LinuxVideoDeviceLayer::nodes() {
    std::vector<Node> result;
    UdevPointer<udev> context(udev_new());
    if (!context)
        return result;
    UdevPointer<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate)
        return result;
    udev_enumerate_add_match_subsystem(enumerate.get(), "video4linux");
    if (udev_enumerate_scan_devices(enumerate.get()) < 0)
        return result;
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate.get()); entry;
         entry = udev_list_entry_get_next(entry)) {
        UdevPointer<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        const char* path = udev_device_get_devnode(device.get());
        if (!startsWith(path, "/dev/video"))
            continue;
        result.push_back(nodeOf(device.get(), path));
    }
    return result;
}

int LinuxVideoDeviceLayer::openMonitor() {
    udev* context = udev_new();
    if (!context)
        return -1;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return -1;
    }
    const int fd = udev_monitor_get_fd(monitor);
    MutexLock lock(mutex_);
    monitors_[fd] = monitor;
    return fd;
}

std::optional<VideoDeviceLayer::Event> LinuxVideoDeviceLayer::receiveEvent(int monitor) {
    udev_monitor* source = nullptr;
    {
        MutexLock lock(mutex_);
        auto found = monitors_.find(monitor);
        if (found == monitors_.end())
            return std::nullopt;
        source = found->second;
    }
    while (true) {
        UdevPointer<udev_device> device(udev_monitor_receive_device(source));
        if (!device)
            return std::nullopt;
        const char* action = udev_device_get_action(device.get());
        const char* path = udev_device_get_devnode(device.get());
        if (!action || !startsWith(path, "/dev/video"))
            continue;
        if (std::strcmp(action, "add") == 0)
            return Event{Change::added, path};
        if (std::strcmp(action, "remove") == 0)
            return Event{Change::removed, path};
    }
}

int LinuxVideoDeviceLayer::open(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

int LinuxVideoDeviceLayer::close(int fd) {
    udev_monitor* monitor = nullptr;
    {
        MutexLock lock(mutex_);
        auto found = monitors_.find(fd);
        if (found != monitors_.end()) {
            monitor = found->second;
            monitors_.erase(found);
        }
    }
    if (monitor) {
        udev* context = udev_monitor_get_udev(monitor);
        udev_monitor_unref(monitor);
        udev_unref(context);
        return 0;
    }
    return ::close(fd);
}

int LinuxVideoDeviceLayer::ioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

void* LinuxVideoDeviceLayer::mmap(std::size_t length, int fd, off_t offset) {
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

int LinuxVideoDeviceLayer::munmap(void* address, std::size_t length) {
    return ::munmap(address, length);
}

int LinuxVideoDeviceLayer::poll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}

}  // namespace tavorix
