#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/Image.h"

namespace tavorix {

// Remembers what the room looks like behind the person when no background picture is known.
// Queue: the engine queue.
class BackgroundPlate {
public:
    // The room as well as it is known, refreshed from this frame and its person mask; nothing
    // when no room can be made of it.
    std::optional<Image> update(const Image& image, const PixelBuffer& mask);
    // Lets go of the remembered room.
    void forget();
};

}  // namespace tavorix
