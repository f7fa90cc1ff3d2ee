#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// Remembers what the room looks like behind the person when no background picture is known:
// every update takes the live picture wherever the person is not and keeps what it knew where
// they are, so that the room behind them is learnt as they move.
// Queue: the engine queue.
class BackgroundPlate {
public:
    BackgroundPlate();

    // The room as well as it is known, refreshed from this frame (1920 × 1080) and its person
    // mask (one channel, any resolution). When the room cannot be rendered, this frame's guess
    // is given and nothing is remembered.
    Image update(const Image& image, const PixelBuffer& mask);
    // Lets go of the remembered room.
    void forget();
    bool remembers() const { return plate_.has_value(); }

    // A first guess of the room behind `person` (a mask over image's extent): the picture with
    // the person cut out, filled in from around them at 240 × 135, opaque.
    static Image fill(const Image& image, const Image& person);

private:
    FrameRenderer renderer_;
    std::optional<PixelBuffer> plate_;
};

}  // namespace tavorix
