#include "effects/FaceTracker.h"

#include <cmath>

#include "effects/HeadRegion.h"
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

std::optional<DetectedFace> FaceTracker::widestIn(const PixelBuffer& frame) {
    FaceDetection* detector = detection();
    const auto found = detector ? detector->faces(frame) : std::nullopt;
    const DetectedFace* widest = nullptr;
    if (found) {
        for (const DetectedFace& candidate : *found) {
            if (!widest || candidate.box.width > widest->box.width)
                widest = &candidate;
        }
    }
    if (!widest)
        return std::nullopt;
    return *widest;
}

void FaceTracker::track(const PixelBuffer& person, double now) {
    follow(widestIn(person), now);
}

void FaceTracker::track(const PixelBuffer& person, const PixelBuffer& mask, double now) {
    auto widest = widestIn(person);
    if (!widest && person) {
        const auto region = HeadRegion::find(mask, person.width(), person.height());
        const auto crop = region ? region->of(person) : std::nullopt;
        if (const auto inCrop = crop ? widestIn(*crop) : std::nullopt)
            widest = region->inFrame(*inCrop, person.width(), person.height());
    }
    follow(widest, now);
}

void FaceTracker::follow(const std::optional<DetectedFace>& widest, double now) {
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
        face_ = Face{{x_.filter(seen.center.x, now), y_.filter(seen.center.y, now)},
                     width_.filter(seen.width, now),
                     roll_.filter(seen.roll, now)};
    } else {
        x_.reset(seen.center.x, now);
        y_.reset(seen.center.y, now);
        width_.reset(seen.width, now);
        roll_.reset(seen.roll, now);
        face_ = seen;
    }
}

}  // namespace tavorix
