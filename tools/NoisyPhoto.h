#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix::tool {

// A photo as a live camera would see it: fitted to 1920 × 1080 as the camera side fits a frame,
// with camera-like noise that differs from frame to frame. The noise is made once for a short
// cycle of frames, so painting a frame costs a copy, as a camera's own delivery does.
// Thread safety: immutable once made; `paint` may run on any thread.
class NoisyPhoto {
public:
    static constexpr int cycle = 8;  // frames of distinct noise before they repeat

    // None when the file is not a readable picture.
    static std::optional<NoisyPhoto> load(const QString& path, double sigma);

    // Frame number n into a 1920 × 1080 BGRA buffer.
    void paint(const PixelBuffer& buffer, long n) const;

private:
    explicit NoisyPhoto(std::vector<QImage> frames) : frames_(std::move(frames)) {}

    std::vector<QImage> frames_;  // premultiplied 32-bit, BGRA in memory
};

}  // namespace tavorix::tool
