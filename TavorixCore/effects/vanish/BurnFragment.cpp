/*
 * Ties the burn's reference chain to its fused pass: the node is built from BurnRecipe's image and
 * keeps the same arguments, so the rule can recognise it later and plan the pass from them.
 */
#include "effects/vanish/BurnFragment.h"

#include <utility>

#include "effects/vanish/BurnRecipe.h"
#include "effects/vanish/VanishRenderer.h"

namespace tavorix {

namespace {

std::optional<Image> imageOf(const std::optional<QImage>& bitmap) {
    return bitmap ? std::optional(Image::fromBitmap(*bitmap)) : std::nullopt;
}

bool isBurn(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::fragment &&
           dynamic_cast<const BurnFragment*>(&node) != nullptr;
}

// The unchecked static_cast relies on isBurn having accepted the node first.
ImageNode::Ptr burnPass(const ImageNode& node) {
    const auto& burn = static_cast<const BurnFragment&>(node);
    return VanishRenderer::burnPass(burn.person(), burn.room(), burn.mask(), burn.progress(),
                                    burn.time(), burn.sparks())
        .node();
}

}  // namespace

// The base is initialised before the members, so imageOf reads sparks before they are moved into
// sparks_.
BurnFragment::BurnFragment(const Image& r, const Image& q, const PixelBuffer& mask, double p,
                           double time, std::optional<QImage> sparks)
    : FragmentNode(BurnRecipe::image(r, q, mask, p, time, imageOf(sparks)).node()),
      r_(r),
      q_(q),
      mask_(mask),
      p_(p),
      time_(time),
      sparks_(std::move(sparks)) {}

const RewriteRule burnRule{
    .name = "burn pass",
    .matches = isBurn,
    .replace = burnPass,
};

}  // namespace tavorix
