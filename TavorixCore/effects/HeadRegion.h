#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "effects/Face.h"
#include "vision/DetectedFace.h"

namespace tavorix {

// A square of a frame where a head should be: around a face already tracked, where the face is
// large enough in the detector's input to be placed steadily; or, for a person seen small, half
// the frame high, centred on the heaviest run of the person's columns in a band below the
// highest point of the mask (the head, not a raised hand beside it), its top a little above that
// run's top. Frame pixels, row 0 at the top.
struct HeadRegion {
    static constexpr double sideFraction = 0.5;    // of the frame height
    static constexpr double marginFraction = 0.1;  // of the side, kept above the silhouette
    static constexpr double bandFraction = 0.5;    // of the side: the rows that place it
    static constexpr int personLevel = 128;        // mask values at or above are the person
    // Of the mask width: a row with fewer person pixels is noise.
    static constexpr double minimumRowFraction = 0.01;

    int left = 0;
    int top = 0;
    int side = 0;

    // The region of a frame of the given size from its one-channel mask (any resolution,
    // stretched over the frame); none without a person in the mask.
    static std::optional<HeadRegion> find(const PixelBuffer& mask, int frameWidth, int frameHeight);

    // The square of `faceWidths` × the face's width centred on it, no larger than the frame and
    // moved inside it; the face in output pixels (y up) on a frame of any size.
    static HeadRegion around(const Face& face, double faceWidths, int frameWidth, int frameHeight);

    // The region of `frame` as a buffer sharing its pixels; none when it does not fit.
    std::optional<PixelBuffer> of(const PixelBuffer& frame) const;
    // Whether the centre of a face found in the whole frame (normalised, y up) lies inside.
    bool contains(const DetectedFace& face, int frameWidth, int frameHeight) const;
    // A face found in the region, normalised to the whole frame (y up); the roll is kept.
    DetectedFace inFrame(const DetectedFace& face, int frameWidth, int frameHeight) const;

    friend bool operator==(const HeadRegion&, const HeadRegion&) = default;
};

}  // namespace tavorix
