/*
 * Carries out the device calls with the plain system functions and turns a failing errno into the
 * return value, so callers need not read errno. The class keeps no state of its own, so one shared
 * instance serves all callers. Opening and ioctl start again after a signal; writing does not.
 */
#include "output/SystemDeviceIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavorix {

std::shared_ptr<DeviceIo> SystemDeviceIo::shared() {
    static const std::shared_ptr<DeviceIo> instance = std::make_shared<SystemDeviceIo>();
    return instance;
}

// The names include "." and "..", which the caller has to filter out.
std::vector<std::string> SystemDeviceIo::list(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

std::optional<std::string> SystemDeviceIo::readText(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return text.str();
}

// Follows the whole chain of links; a dangling link fails to resolve and gives an empty string,
// like a path that is no link.
std::string SystemDeviceIo::linkTarget(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return {};
    const auto target = std::filesystem::canonical(path, error);
    return error ? std::string() : target.string();
}

int SystemDeviceIo::open(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0 ? fd : -errno;
}

// Positive results are folded into 0, so a request that answers through its return value loses
// that answer.
int SystemDeviceIo::ioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result >= 0 ? 0 : -errno;
}

// A short write is returned as its count, for the caller to compare with `size`.
long SystemDeviceIo::write(int fd, const void* data, std::size_t size) {
    const ssize_t written = ::write(fd, data, size);
    return written >= 0 ? long(written) : -long(errno);
}

void SystemDeviceIo::close(int fd) {
    ::close(fd);
}

}  // namespace tavorix
