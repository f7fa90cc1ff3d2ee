#pragma once

#include <optional>

#include "imaging/recipe/Image.h"

namespace tavorix {

// Something that has a picture for a moment of the media clock: a loop player, a video
// backdrop. None means no picture for that moment.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual std::optional<Image> image(double now) = 0;
};

}  // namespace tavorix
