#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "output/DeviceIo.h"

namespace tavorix::fakes {

// An in-memory /dev and /sys/class/video4linux with loopback (and other) video nodes, standing
// in for the kernel in tests and benchmarks. Loopback nodes keep the producer state of the
// v4l2loopback driver and answer VIDIOC_QUERYCAP, VIDIOC_S_FMT, VIDIOC_S_PARM,
// VIDIOC_STREAMON/OFF and write() as the version they model does; each rule names its version
// where it is kept. It records what it was told.
// Thread safety: none; one thread drives it.
class FakeLoopbackIo final : public DeviceIo {
public:
    enum class Driver {
        v0_12_7,  // Debian 12's v4l2loopback, read from its source
        v0_13,    // from the behaviour documented for 0.13
    };

    struct Node {
        std::string driver = "v4l2 loopback";
        std::string card;
        // The module's driver in sysfs (device/driver link) for a node of real hardware, e.g.
        // "uvcvideo"; empty for a virtual node, as every loopback node is.
        std::string sysfsDriver;
        // What a node of another driver answers to VIDIOC_QUERYCAP; loopback nodes work out
        // their capabilities from their producer state when this is unset.
        std::optional<uint32_t> deviceCaps;
        Driver version = Driver::v0_12_7;
        bool exclusiveCaps = true;  // loaded with exclusive_caps=1
        bool keepFormat = false;    // the keep_format control
        // The errno every write ends with; 0 takes each write whole.
        int writeError = 0;
        // Takes at most this many bytes of a write (a short write) when set.
        std::optional<std::size_t> writeLimit;
        // The driver's answer to VIDIOC_S_FMT: 0 takes the format, else this errno.
        int formatError = 0;

        // The driver's producer state (0.12.7: ready_for_capture, ready_for_output and the
        // openers marked WRITER).
        bool readyForCapture = false;
        bool readyForOutput = true;
        std::set<int> writers;
        std::size_t bufferSize = 0;  // one buffer of the driver's ring

        // What the node was told.
        std::optional<v4l2_pix_format> format;  // the request as the producer sent it
        std::optional<v4l2_fract> timePerFrame;
        bool streaming = false;  // VIDIOC_STREAMON on the output side, not yet off
        int openFiles = 0;
        int opens = 0;  // every open, for as long as the node exists
        long framesWritten = 0;
        std::size_t lastBytesUsed = 0;   // the consumer's bytesused of the newest frame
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
    std::optional<std::string> readText(const std::string& path) override;
    std::string linkTarget(const std::string& path) override;
    int open(const std::string& path, int flags) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    long write(int fd, const void* data, std::size_t size) override;
    void close(int fd) override;

private:
    // The open file's node; none once it was removed.
    Node* nodeOf(int fd);
    // The node of a path below /sys/class/video4linux/<name>/, with the rest of the path.
    Node* sysfsNode(const std::string& path, std::string& rest);
    static uint32_t capabilitiesOf(const Node& node);
    static int setFormat(Node& node, v4l2_format& format);
    static int stream(Node& node, int fd, unsigned long request, void* argument);

    std::map<std::string, Node> nodes_;
    std::map<int, std::string> files_;  // fd → node name
    int nextFd_ = 3;
    long calls_ = 0;
};

}  // namespace tavorix::fakes
