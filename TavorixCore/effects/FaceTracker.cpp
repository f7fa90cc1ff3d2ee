/*
 * Turns the faces detected in successive frames into one smoothed face. Each `track` call picks at
 * most one face through `widestOf`, which tries the square around the tracked face before the
 * whole frame, and hands it to `follow`, which filters it into `face_`. That filtered face places
 * the next frame's square, so every frame depends on the one before, and `now` must come from the
 * same clock in all calls. Detections stay normalised to the frame, y up, until `faceOf` scales
 * them to output pixels.
 */
#include "effects/FaceTracker.h"

#include <cmath>
#include <vector>

#include "effects/HeadRegion.h"
#include "imaging/values/Size.h"
#include "vision/FaceDetector.h"

namespace tavorix {

FaceTracker::FaceTracker(std::unique_ptr<FaceDetection> detection)
    : detection_(std::move(detection)) {}

FaceTracker::~FaceTracker() = default;

// Creates the detector on first use. A failed creation is remembered in `unavailable_`, so it is
// not tried again on every frame, and null is returned from then on.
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

// A missing detector and a failed detection both give an empty list, so callers handle them as a
// frame without faces.
std::vector<DetectedFace> FaceTracker::facesIn(const PixelBuffer& frame) {
    FaceDetection* detector = detection();
    auto found = detector ? detector->faces(frame) : std::nullopt;
    return found ? std::move(*found) : std::vector<DetectedFace>{};
}

namespace {

// The widest of the faces that `keep` accepts; the first of equally wide ones.
template <class Keep>
std::optional<DetectedFace> widestAmong(const std::vector<DetectedFace>& faces, Keep keep) {
    const DetectedFace* widest = nullptr;
    for (const DetectedFace& candidate : faces) {
        if (keep(candidate) && (!widest || candidate.box.width > widest->box.width))
            widest = &candidate;
    }
    return widest ? std::optional(*widest) : std::nullopt;
}

std::optional<DetectedFace> widestAmong(const std::vector<DetectedFace>& faces) {
    return widestAmong(faces, [](const DetectedFace&) { return true; });
}

Face faceOf(const DetectedFace& found) {
    return {{found.box.midX() * outputSize.width, found.box.midY() * outputSize.height},
            found.box.width * outputSize.width,
            found.roll};
}

}  // namespace

std::optional<DetectedFace> FaceTracker::widestIn(const HeadRegion& region,
                                                  const PixelBuffer& person) {
    const auto crop = region.of(person);
    // A region that does not fit the frame counts as one without a face. The box found is relative
    // to the crop, hence the conversion by `inFrame` before returning.
    const auto found = crop ? widestAmong(facesIn(*crop)) : std::nullopt;
    if (!found)
        return std::nullopt;
    return region.inFrame(*found, person.width(), person.height());
}

DetectedFace FaceTracker::measured(const DetectedFace& found, const PixelBuffer& person) {
    DetectedFace face = found;
    // Each pass centres a new square on the last answer. A pass that finds nothing ends the loop
    // and keeps that answer, so a face once found is never lost here.
    for (int pass = 0; pass < measurePasses; ++pass) {
        const auto again = widestIn(
            HeadRegion::around(faceOf(face), aroundFaceWidths, person.width(), person.height()),
            person);
        if (!again)
            break;
        face = *again;
    }
    return face;
}

std::optional<DetectedFace> FaceTracker::widestOf(const PixelBuffer& person, double now) {
    const int width = person.width(), height = person.height();
    // A square that missed a face the whole frame showed inside it is left alone for a while.
    const bool squareServes = !squareMissed_ || now - *squareMissed_ >= wholeFrameEvery_s;
    std::optional<HeadRegion> around;
    std::optional<DetectedFace> widest;
    if (face_ && squareServes) {
        around = HeadRegion::around(*face_, aroundFaceWidths, width, height);
        widest = widestIn(*around, person);
        if (widest)
            squareMissed_.reset();
    }
    // Until the whole-frame search is due again, the square's face is the answer, at the cost of a
    // single detection.
    if (widest && searchedWhole_ && now - *searchedWhole_ < wholeFrameEvery_s)
        return widest;
    // The whole frame adds the faces outside the square; those inside it were seen better there.
    searchedWhole_ = now;
    // `around` is set whenever `widest` is, so the lambda dereferences it only after the first
    // test has failed.
    const auto elsewhere = widestAmong(facesIn(person), [&](const DetectedFace& face) {
        return !widest || !around->contains(face, width, height);
    });
    // A face elsewhere must be strictly wider to take over; at equal width the tracked one stays.
    if (!elsewhere || (widest && elsewhere->box.width <= widest->box.width))
        return widest;
    // The square was searched and missed a face lying in it. Measuring would search much the same
    // square again, so the whole-frame position is returned as it is.
    if (around && !widest && around->contains(*elsewhere, width, height)) {
        squareMissed_ = now;
        return elsewhere;
    }
    return squareServes ? measured(*elsewhere, person) : *elsewhere;
}

void FaceTracker::track(const PixelBuffer& person, double now) {
    follow(person ? widestOf(person, now) : std::nullopt, now);
}

void FaceTracker::track(const PixelBuffer& person, const PixelBuffer& mask, double now) {
    if (!person) {
        // An empty frame still goes through `follow`, since that is where an old face expires.
        follow(std::nullopt, now);
        return;
    }
    auto widest = widestOf(person, now);
    if (!widest) {
        const auto region = HeadRegion::find(mask, person.width(), person.height());
        if (const auto found = region ? widestIn(*region, person) : std::nullopt)
            widest = measured(*found, person);
    }
    follow(widest, now);
}

void FaceTracker::follow(const std::optional<DetectedFace>& widest, double now) {
    if (!widest) {
        // Short gaps keep the last face: one seen at 5.0 s is still there at 5.6 s and gone at 5.8
        // s.
        if (now - faceSeen_ > forgetAfter_s)
            face_.reset();
        return;
    }
    const Face seen = faceOf(*widest);
    faceSeen_ = now;
    // The distance is taken from the filtered centre. With a filtered width of 200, a shift of 150
    // is smoothed, while one of 200 or more restarts the filters.
    if (face_ && std::hypot(seen.center.x - face_->center.x, seen.center.y - face_->center.y) <
                     face_->width) {
        face_ = Face{{x_.filter(seen.center.x, now), y_.filter(seen.center.y, now)},
                     width_.filter(seen.width, now),
                     roll_.filter(seen.roll, now)};
    } else {
        // All four filters restart together, so neither the old position nor its speed pulls on
        // the new face.
        x_.reset(seen.center.x, now);
        y_.reset(seen.center.y, now);
        width_.reset(seen.width, now);
        roll_.reset(seen.roll, now);
        face_ = seen;
    }
}

}  // namespace tavorix
