#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "effects/Face.h"
#include "effects/OneEuroFilter.h"
#include "vision/FaceDetection.h"

namespace tavorix {

// Follows the largest face from frame to frame: its centre, width and roll each pass an adaptive
// low-pass filter on the engine time (strong smoothing while the face holds still, little lag
// while it moves), a jump of at least a face width is taken at once, and the face is forgotten
// 0.7 s after it was last found. With the
// person mask, a frame whose whole picture shows no face is searched again in its head region,
// where a face too small for the whole-frame pass is large enough to be found.
// Queue: the engine queue.
class FaceTracker {
public:
    // Tuned on real footage, where the detector's centre wanders by several pixels while the
    // face moves and its roll by a tenth of a radian: centre and width in output pixels, roll
    // in radians.
    static constexpr OneEuroFilter::Settings centerFilter{0.4, 0.007, 0.5};
    static constexpr OneEuroFilter::Settings widthFilter{0.3, 0.005, 0.5};
    static constexpr OneEuroFilter::Settings rollFilter{0.3, 0.1, 0.5};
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
    OneEuroFilter x_{centerFilter};
    OneEuroFilter y_{centerFilter};
    OneEuroFilter width_{widthFilter};
    OneEuroFilter roll_{rollFilter};
};

}  // namespace tavorix
