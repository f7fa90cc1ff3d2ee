#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "effects/Face.h"
#include "effects/HeadRegion.h"
#include "effects/OneEuroFilter.h"
#include "vision/FaceDetection.h"

namespace tavorix {

// Follows the largest face from frame to frame: its centre, width and roll each pass an adaptive
// low-pass filter on the engine time (strong smoothing while the face holds still, little lag
// while it moves), a jump of at least a face width is taken at once, and the face is forgotten
// 0.7 s after it was last found.
// While a face is tracked, the detector looks at a square around it, where the face fills a
// good part of the detector's input and is placed far more steadily than in the whole frame.
// The whole frame is searched when that square shows no face, and once a second besides, so
// that a wider face elsewhere is still taken over; a face that the whole frame shows but its
// square does not is followed in the whole frame, one detection a frame, and the square is tried
// again a second later. With the person mask, a frame whose whole picture shows no face is
// searched again in its head region, where a face too small for the whole-frame pass is large
// enough to be found.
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
    // The side of the square around a tracked face, in face widths: the face stays whole in it
    // after a move of three quarters of its width in one frame.
    static constexpr double aroundFaceWidths = 2.5;
    static constexpr double wholeFrameEvery_s = 1;
    // A face newly found is measured again up to this many times, each time in the square around
    // the last answer, so that its first place is the one the square it is followed in gives.
    static constexpr int measurePasses = 3;

    // Without a detection, the program's face detector is made on the first frame; if it cannot
    // be made, no face is ever found.
    explicit FaceTracker(std::unique_ptr<FaceDetection> detection = nullptr);
    ~FaceTracker();

    // Runs the detection on the person frame at engine time `now` (around the tracked face, or on
    // the whole frame); a failed detection counts as a frame without a face.
    void track(const PixelBuffer& person, double now);
    // The same, and when the whole frame shows no face, the head region of `mask` (HeadRegion).
    void track(const PixelBuffer& person, const PixelBuffer& mask, double now);
    const std::optional<Face>& face() const { return face_; }

private:
    FaceDetection* detection();
    // The faces of the frame, normalised to it; none when detection fails.
    std::vector<DetectedFace> facesIn(const PixelBuffer& frame);
    // The widest face in a square of the person frame, normalised to the frame.
    std::optional<DetectedFace> widestIn(const HeadRegion& region, const PixelBuffer& person);
    // A face found in the whole frame or its head region, measured again in the square around it
    // (as a tracked face is), or as it was found when that square shows none.
    DetectedFace measured(const DetectedFace& found, const PixelBuffer& person);
    // The widest face of the frame: around the tracked face, and in the whole frame when none is
    // found there or a second has passed since the last whole-frame search; in the whole frame
    // alone within a second of the square missing the face.
    std::optional<DetectedFace> widestOf(const PixelBuffer& person, double now);
    void follow(const std::optional<DetectedFace>& widest, double now);

    std::unique_ptr<FaceDetection> detection_;
    bool unavailable_ = false;
    std::optional<Face> face_;
    double faceSeen_ = 0;
    std::optional<double> searchedWhole_;  // engine time of the last whole-frame search
    // Engine time when the square around the tracked face last showed none of the face that the
    // whole frame showed inside it (a face cut by the frame's edge can be such).
    std::optional<double> squareMissed_;
    OneEuroFilter x_{centerFilter};
    OneEuroFilter y_{centerFilter};
    OneEuroFilter width_{widthFilter};
    OneEuroFilter roll_{rollFilter};
};

}  // namespace tavorix
