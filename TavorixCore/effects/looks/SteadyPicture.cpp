/*
 * Each frame is blended with the previous result by a SteadyPass, rendered, and kept as the held
 * picture for the next call.
 */
#include "effects/looks/SteadyPicture.h"

#include <memory>

#include "effects/looks/SteadyPass.h"
#include "imaging/plan/rules/RowPassNode.h"

namespace tavorix {

SteadyPicture::SteadyPicture() : renderer_(outputSize) {}

Image SteadyPicture::steadied(const Image& live, const Image& mask) {
    const Rect e = live.extent();
    const Image next = held_ ? rowPassImage(std::make_shared<SteadyPass>(), e,
                                            {Image::fromPixelBuffer(*held_), live, mask})
                             : live;
    auto rendered = renderer_.render(next);
    // Dropping the held picture makes the next frame start from the live one instead of blending
    // with a stale result.
    if (!rendered) {
        held_.reset();
        return live;
    }
    // Storing rendered pixels, not the recipe, keeps the chain of operations from growing with
    // every frame.
    held_ = std::move(*rendered);
    return Image::fromPixelBuffer(*held_);
}

void SteadyPicture::clear() {
    held_.reset();
}

}  // namespace tavorix
