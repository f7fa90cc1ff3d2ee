#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "effects/Face.h"
#include "vision/FaceDetection.h"

namespace tavorix {

// Follows the largest face from frame to frame: small moves are smoothed, a jump of at least a
// face width is taken at once, and the face is forgotten 0.7 s after it was last found. With the
// person mask, a frame whose whole picture shows no face is searched again in its head region,
// where a face too small for the whole-frame pass is large enough to be found.
// Queue: the engine queue.
class FaceTracker {
public:
    static constexpr double centerSmoothing = 0.6;
    static constexpr double widthSmoothing = 0.25;
    static constexpr double rollSmoothing = 0.35;
    static constexpr double forgetAfter_s = 0.7;

    // Without a detection, the program's face detector is made on the first frame; if it cannot
    // be made, no face is ever found.
    explicit FaceTracker(std::unique_ptr<FaceDetection> detection = nullptr);
    ~FaceTracker();

    // Runs the detection on the person frame at engine time `now`; a failed detection counts as
    // a frame without a face.
    void track(const PixelBuffer& person, double now);
    // The same, and when the whole frame shows no face, the head region of `mask` (HeadRegion).
    void track(const PixelBuffer& person, const PixelBuffer& mask, double now);
    const std::optional<Face>& face() const { return face_; }

private:
    FaceDetection* detection();
    // The widest face of the frame, normalised to it; none without one or when detection fails.
    std::optional<DetectedFace> widestIn(const PixelBuffer& frame);
    void follow(const std::optional<DetectedFace>& widest, double now);

    std::unique_ptr<FaceDetection> detection_;
    bool unavailable_ = false;
    std::optional<Face> face_;
    double faceSeen_ = 0;
};

}  // namespace tavorix
