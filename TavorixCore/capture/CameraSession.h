#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "base/SerialQueue.h"
#include "capture/CameraError.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameDecoder.h"
#include "capture/VideoDeviceLayer.h"

namespace tavorix {

// One open camera: its node set to the chosen format and, while running, memory-mapped
// streaming on a capture thread of its own. The thread decodes only the newest filled buffer
// (older ones go straight back to the driver) and hands the frame to the delivery queue; a
// frame still waiting there is replaced by a newer one, so late frames are dropped, never
// queued.
// Queue: made, started, stopped and destroyed on the delivery queue (the capture queue), where
// the frames arrive; the capture thread touches only the buffers, the decoder and the counters.
class CameraSession {
public:
    using FrameHandler = std::function<void(const PixelBuffer& buffer, MediaTime captureTime)>;

    // Opens the device's node and sets its chosen format (and frame rate): `wanted` when the
    // camera offers it, else the best it offers (CaptureFormat::choose).
    static Result<std::unique_ptr<CameraSession>, CameraError> open(
        std::shared_ptr<VideoDeviceLayer> layer, const CaptureDevice& device,
        const std::optional<CaptureFormat>& wanted = std::nullopt);
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    // Starts streaming (when not already running); frames then reach handler on queue. Holds
    // a value when running afterwards, else why the driver refused (busy, USB bandwidth…).
    Result<void, CameraError> start(SerialQueue& queue, FrameHandler handler);
    // Stops streaming and gives the buffers back; no frame reaches the handler afterwards.
    void stop();

    // Frames are being delivered: started, and the stream has not ended (device gone, error).
    bool running() const;
    // The device still answers; false for good once it has been unplugged.
    bool connected() const;

    const CaptureDevice& device() const { return device_; }
    const CaptureFormat& format() const { return format_; }
    // MJPEG at the size and rate of a raw format in use, when the camera offers it: what takes
    // far less USB bandwidth.
    std::optional<CaptureFormat> compressedAlternative() const;
    // Frames thrown away: damaged (corrupt JPEG, short or flagged buffers) and late (a newer
    // one came before they were taken).
    uint64_t corruptFrames() const { return corrupt_; }
    uint64_t lateFrames() const { return late_; }

private:
    struct Mapping {
        void* address = nullptr;
        std::size_t length = 0;
    };
    class Mailbox;

    CameraSession(std::shared_ptr<VideoDeviceLayer> layer, int fd, CaptureDevice device,
                  CaptureFormat format, std::vector<CaptureFormat> offered,
                  std::unique_ptr<FrameDecoder> decoder);
    // None when streaming, else the driver's reason.
    Result<void, CameraError> beginStreaming();
    void endStreaming();
    void capture();
    // Takes every filled buffer, gives back all but the newest; false when the stream is over.
    bool drain();
    void deliver(uint32_t index, uint32_t bytesUsed, uint32_t flags, const timeval& timestamp);
    bool requeue(uint32_t index);
    void noteGone(int error) const;

    const std::shared_ptr<VideoDeviceLayer> layer_;
    const int fd_;
    const CaptureDevice device_;
    const CaptureFormat format_;
    const std::vector<CaptureFormat> offered_;
    std::unique_ptr<FrameDecoder> decoder_;  // capture thread while streaming
    std::vector<Mapping> mappings_;          // set up before the thread starts, torn down after
    bool requested_ = false;                 // the driver holds buffers for this handle
    std::shared_ptr<Mailbox> mailbox_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    mutable std::atomic<bool> gone_{false};
    std::atomic<uint64_t> corrupt_{0};
    std::atomic<uint64_t> late_{0};
};

}  // namespace tavorix
