#pragma once

#include <memory>

#include "output/DeviceIo.h"

namespace tavorix {

// The real system calls on the real /dev.
class SystemDeviceIo final : public DeviceIo {
public:
    // The one instance the program shares.
    static std::shared_ptr<DeviceIo> shared();

    std::vector<std::string> list(const std::string& directory) override;
    std::optional<std::string> readText(const std::string& path) override;
    std::string linkTarget(const std::string& path) override;
    int open(const std::string& path, int flags) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    long write(int fd, const void* data, std::size_t size) override;
    void close(int fd) override;
};

}  // namespace tavorix
