#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Mutex.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"
#include "capture/VideoDeviceLayer.h"

namespace tavorix::fakes {

// A stand-in for the system's video devices, for tests and demonstrations: cameras that are
// plugged in and pulled out on command and that speak enough V4L2 (capabilities, format
// enumeration and choice, frame rate, memory-mapped buffers, streaming) for the real camera
// code. A test hands a camera its frames one by one; each is stamped one frame interval after
// the one before, so the frames come at the chosen rate without anyone waiting for it.
// Thread safety: any thread; all state is guarded by `mutex_`, `poll` waits on `changed_`.
class FakeVideoDeviceLayer : public VideoDeviceLayer {
public:
    struct Mode {
        uint32_t pixelFormat = V4L2_PIX_FMT_MJPEG;
        int width = 0;  // the size; the largest of a range
        int height = 0;
        std::vector<uint32_t> rates;  // frames a second offered at this size
        // Sizes as one range up to width × height: UVC cameras list discrete sizes, bridge and
        // sensor drivers a stepwise range, some a continuous one (steps of 1).
        v4l2_frmsizetypes sizes = V4L2_FRMSIZE_TYPE_DISCRETE;
        int minWidth = 0;
        int minHeight = 0;
        int stepWidth = 1;
        int stepHeight = 1;
        // Frame intervals as fractions, in place of `rates` when given: NTSC-rate cameras
        // offer 1001/30000 (29.97 fps).
        std::vector<v4l2_fract> intervals;

        bool holds(int w, int h) const;
        std::vector<v4l2_fract> frameIntervals() const;
    };
    struct Camera {
        std::string path = "/dev/video0";
        std::string byId;  // its /dev/v4l/by-id link; empty for none
        std::string card = "Fake Camera";
        std::string driver = "uvcvideo";
        std::string busInfo = "usb-0000:00:14.0-1";
        uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        std::vector<Mode> modes;
        bool denied = false;     // opening the node fails with EACCES
        bool isVirtual = false;  // udev sees no hardware behind it
        // Free isochronous USB bandwidth in bytes a second; 0 for plenty. UVC reserves a raw
        // format's full rate at VIDIOC_STREAMON and answers ENOSPC when no alternate setting
        // of the interface fits; compressed formats ask for a fraction and always fit here.
        uint64_t usbBandwidth = 0;
    };

    FakeVideoDeviceLayer() = default;
    ~FakeVideoDeviceLayer() override;

    // The camera appears (watchers are told).
    void plug(Camera camera);
    // The camera vanishes: its node is gone, open handles answer ENODEV, waiting reports an
    // error, watchers are told.
    void unplug(const std::string& path);

    // Puts one encoded frame into the oldest buffer the reader has queued, with the buffer
    // flags given (V4L2_BUF_FLAG_ERROR: UVC's mark of a frame damaged in transfer). False when
    // the camera is not streaming or no buffer is free: the frame is lost, as with a real
    // device. A camera whose stream stops is one that is handed no more frames: as with a hung
    // UVC sensor, waiting then only times out.
    bool deliver(const std::string& path, const std::vector<uint8_t>& payload, uint32_t flags = 0);
    // The stream breaks while the device stays (videobuf2's queue error, as after a failed
    // USB transfer): waiting reports POLLERR, VIDIOC_DQBUF answers EIO, and only
    // VIDIOC_STREAMOFF (then STREAMON) clears it. The device still answers VIDIOC_QUERYCAP.
    void breakStream(const std::string& path);
    // Every udev monitor fails as a netlink socket whose receive buffer overflowed (ENOBUFS):
    // waiting on it reports POLLERR and no event comes through it any more.
    void breakMonitors();
    // How often streaming was switched on, for as long as the camera is plugged in.
    int streamStarts(const std::string& path) const;
    // While held, filled buffers stay with the camera, as if the reader were late.
    void hold(const std::string& path, bool on);
    // Waits until the reader has taken every filled buffer and given it back (or the camera no
    // longer streams); false after timeoutMs.
    bool waitUntilTaken(const std::string& path, int timeoutMs = 5000);

    bool isStreaming(const std::string& path) const;
    // The format the camera was set to, with its frame interval.
    std::optional<CaptureFormat> format(const std::string& path) const;
    // How often a reader opened the node.
    int opens(const std::string& path) const;

    // A frame of picture encoded as the camera would send it (MJPEG, YUYV or NV12).
    static std::vector<uint8_t> encode(const PixelBuffer& picture, uint32_t pixelFormat,
                                       int quality = 90);
    // How UVC webcams spoil MJPEG frames. libjpeg-turbo 2.1.5 decodes the first four whole,
    // warning of extraneous bytes before the end marker for all but the first; the last it
    // warns of as a premature end of data.
    enum class JpegFlaw {
        missingEndMarker,
        zeroPaddingForEndMarker,  // the marker left out, the buffer's rest zero
        oneStrayByteBeforeEndMarker,
        twoStrayBytesBeforeEndMarker,
        cutShort,  // a quarter of the data lost, the marker kept
    };
    static std::vector<uint8_t> spoil(std::vector<uint8_t> jpeg, JpegFlaw flaw);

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
    struct Buffer {
        enum class State { withReader, queued, filled };
        std::vector<uint8_t> memory;
        State state = State::withReader;
        uint32_t bytesUsed = 0;
        uint32_t flags = 0;
        uint32_t sequence = 0;
        timeval timestamp{};
        int mappings = 0;
    };
    struct Device {
        Camera camera;
        bool present = true;
        int opens = 0;
        CaptureFormat format;
        uint32_t bytesPerLine = 0;
        uint32_t imageSize = 0;
        std::vector<Buffer> buffers;
        std::deque<uint32_t> queued;
        std::deque<uint32_t> filled;
        int owner = -1;  // the handle that holds the buffers
        bool streaming = false;
        bool held = false;
        bool broken = false;  // the stream's queue error
        int streamStarts = 0;
        uint32_t frames = 0;
    };
    struct File {
        std::shared_ptr<Device> device;  // none for a monitor
        std::deque<Event> events;
        bool broken = false;  // a monitor that failed
    };
    struct Mapping {
        std::shared_ptr<Device> device;
        uint32_t index;
    };

    int handle(File& file, unsigned long request, void* argument, int fd) TAVORIX_REQUIRES(mutex_);
    // One handler for each family of requests the real code makes.
    static int queryCapability(Device& device, unsigned long request, void* argument, int fd);
    static int enumerateFormat(Device& device, unsigned long request, void* argument, int fd);
    static int enumerateFrameSize(Device& device, unsigned long request, void* argument, int fd);
    static int enumerateFrameInterval(Device& device, unsigned long request, void* argument,
                                      int fd);
    static int formatRequest(Device& device, unsigned long request, void* argument, int fd);
    static int parameterRequest(Device& device, unsigned long request, void* argument, int fd);
    static int requestBuffers(Device& device, unsigned long request, void* argument, int fd);
    static int bufferRequest(Device& device, unsigned long request, void* argument, int fd);
    static int streamRequest(Device& device, unsigned long request, void* argument, int fd);

    static void setFormat(Device& device, const Mode& mode, int width, int height,
                          v4l2_fract interval);
    static const Mode* modeFor(const Device& device, uint32_t pixelFormat, int width, int height);
    void release(Device& device);
    void announce(Change change, const std::string& path) TAVORIX_REQUIRES(mutex_);
    short readiness(int fd) const TAVORIX_REQUIRES(mutex_);
    static std::size_t offsetOf(const Device& device, uint32_t index);

    mutable Mutex mutex_;
    ConditionVariable changed_;
    std::map<std::string, std::shared_ptr<Device>> devices_ TAVORIX_GUARDED_BY(mutex_);
    std::map<int, File> files_ TAVORIX_GUARDED_BY(mutex_);
    std::map<void*, Mapping> mappings_ TAVORIX_GUARDED_BY(mutex_);
    int nextHandle_ TAVORIX_GUARDED_BY(mutex_) = 1000;
};

}  // namespace tavorix::fakes
