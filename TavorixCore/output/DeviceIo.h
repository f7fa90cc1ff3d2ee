#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavorix {

// The system calls the virtual camera output makes on video device nodes and their sysfs
// entries, behind one seam so
// that tests run against a fake loopback device. Failures come back as the negated errno.
//
// Thread safety: an implementation may be called from any thread, one call at a time per file.
class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    // The names of the entries of a directory, in no particular order; empty when unreadable.
    virtual std::vector<std::string> list(const std::string& directory) = 0;
    // The text of a small file (a sysfs attribute); none when unreadable.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    // Where a symbolic link leads, as an absolute path; empty when it is no link.
    virtual std::string linkTarget(const std::string& path) = 0;
    // A file descriptor (≥ 0), or −errno.
    virtual int open(const std::string& path, int flags) = 0;
    // 0, or −errno.
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    // The bytes written, or −errno.
    virtual long write(int fd, const void* data, std::size_t size) = 0;
    virtual void close(int fd) = 0;
};

}  // namespace tavorix
