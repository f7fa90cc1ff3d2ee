#pragma once

#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

// A named fragment of a recipe, made by a higher layer: its pixels are those of its one input,
// the fragment's recipe (its reference evaluation). A rule of that layer may plan a fused
// recipe in its place (RewriteRule::replace); subclasses carry what their rules need.
class FragmentNode : public ImageNode {
public:
    explicit FragmentNode(Ptr recipe);

    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override;
    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override;
};

}  // namespace tavorix
