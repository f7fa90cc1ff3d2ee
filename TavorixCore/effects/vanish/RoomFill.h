#pragma once

#include <optional>

#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"

namespace tavorix {

// Fills what is not known of a picture (where its alpha is below 1) from what is known around
// it, by a pull-push pyramid at a reduced size: the pixels are averaged, weighted by how well
// each is known, into ever coarser levels until a level is known everywhere; then, from the
// coarsest down, each level is laid over the one above it enlarged. Just inside a hole the fill
// is what lies beside it, further in the colours of its edges blend smoothly.
// Queue: its owner's.
class RoomFill {
public:
    // Works at `size`: the picture is shrunk to it and the fill enlarged back.
    explicit RoomFill(Size size);

    // Opaque over known's extent: what continues the known parts of `known` into the rest, to
    // be laid under it. None when the reduced picture cannot be rendered.
    std::optional<Image> fill(const Image& known);

private:
    FrameRenderer renderer_;
};

}  // namespace tavorix
