#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output/DeviceIo.h"

namespace tavorix::fakes {

// An in-memory /dev with loopback (and other) video nodes, standing in for the kernel in
// tests and benchmarks. It answers VIDIOC_QUERYCAP, VIDIOC_S_FMT and VIDIOC_S_PARM as the
// loopback driver does and records what it was told.
// Thread safety: none; one thread drives it.
class FakeLoopbackIo final : public DeviceIo {
public:
    struct Node {
        std::string driver = "v4l2 loopback";
        std::string card;
        uint32_t deviceCaps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE | V4L2_CAP_STREAMING;
        // The errno every write ends with; 0 takes each write whole.
        int writeError = 0;
        // Takes at most this many bytes of a write (a short write) when set.
        std::optional<std::size_t> writeLimit;
        // The driver's answer to VIDIOC_S_FMT: 0 takes the format, else this errno.
        int formatError = 0;

        // What the node was told.
        std::optional<v4l2_pix_format> format;
        std::optional<v4l2_fract> timePerFrame;
        int openFiles = 0;
        long framesWritten = 0;
        std::vector<uint8_t> lastFrame;  // kept only while `keepsFrames`
    };

    // Adds /dev/<name> (e.g. "video3") with the loopback driver and the given card label.
    Node& add(const std::string& name, const std::string& card);
    // The node disappears: opening it fails and files still open on it fail with ENODEV.
    void remove(const std::string& name);
    Node* node(const std::string& name);

    // Every call made through the seam so far.
    long calls() const { return calls_; }
    bool keepsFrames = true;

    std::vector<std::string> list(const std::string& directory) override;
    int open(const std::string& path, int flags) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    long write(int fd, const void* data, std::size_t size) override;
    void close(int fd) override;

private:
    // The open file's node; none once it was removed.
    Node* nodeOf(int fd);

    std::map<std::string, Node> nodes_;
    std::map<int, std::string> files_;  // fd → node name
    int nextFd_ = 3;
    long calls_ = 0;
};

}  // namespace tavorix::fakes
