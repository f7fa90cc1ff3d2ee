/*
 * Passes each request for pixels on to its single input, for the same region.
 */
#include "imaging/recipe/FragmentNode.h"

#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

// Takes over the recipe's cost alone; the other facts keep their defaults.
ImageNode::Facts asCostlyAs(const ImageNode& recipe) {
    ImageNode::Facts facts;
    facts.cost = recipe.cost();
    return facts;
}

}  // namespace

FragmentNode::FragmentNode(Ptr recipe)
    : ImageNode(Operation::fragment, recipe->extent(), {recipe}, asCostlyAs(*recipe)) {}

PixelRect FragmentNode::inputRegion(std::size_t, const PixelRect& region) const {
    return region;
}

Tile FragmentNode::evaluate(const PixelRect& region, const NodeReader& evaluator,
                            const Tile* destination) const {
    // With no destination given, the input's own tile is handed on instead of being written to
    // another.
    if (destination == nullptr)
        return evaluator.input(*this, 0, region);
    evaluator.inputInto(*this, 0, region, *destination);
    return *destination;
}

}  // namespace tavorix
