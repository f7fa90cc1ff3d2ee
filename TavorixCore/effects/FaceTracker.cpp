#include "effects/FaceTracker.h"

#include <cmath>

#include "imaging/Size.h"
#include "vision/FaceDetector.h"

namespace tavorix {

FaceTracker::FaceTracker(std::unique_ptr<FaceDetection> detection)
    : detection_(std::move(detection)) {}

FaceTracker::~FaceTracker() = default;

FaceDetection* FaceTracker::detection() {
    if (!detection_ && !unavailable_) {
        auto made = FaceDetector::create();
        if (made)
            detection_ = std::move(*made);
        else
            unavailable_ = true;
    }
    return detection_.get();
}

void FaceTracker::track(const PixelBuffer& person, double now) {
    FaceDetection* detector = detection();
    const auto found = detector ? detector->faces(person) : std::nullopt;
    const DetectedFace* widest = nullptr;
    if (found) {
        for (const DetectedFace& candidate : *found) {
            if (!widest || candidate.box.width > widest->box.width)
                widest = &candidate;
        }
    }
    if (!widest) {
        if (now - faceSeen_ > forgetAfter_s)
            face_.reset();
        return;
    }
    const Face seen{{widest->box.midX() * outputSize.width, widest->box.midY() * outputSize.height},
                    widest->box.width * outputSize.width,
                    widest->roll};
    faceSeen_ = now;
    if (face_ && std::hypot(seen.center.x - face_->center.x, seen.center.y - face_->center.y) <
                     face_->width) {
        const Face old = *face_;
        face_ = Face{{old.center.x + (seen.center.x - old.center.x) * centerSmoothing,
                      old.center.y + (seen.center.y - old.center.y) * centerSmoothing},
                     old.width + (seen.width - old.width) * widthSmoothing,
                     old.roll + (seen.roll - old.roll) * rollSmoothing};
    } else {
        face_ = seen;
    }
}

}  // namespace tavorix
