#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/Plane.h"
#include "imaging/memory/StoredPixels.h"
#include "imaging/memory/Tile.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

class NodeReader;
class RuleTable;

// A fused form of a recipe fragment, run instead of the reference evaluation where the rule
// matches. The planner picks, for each node and each form, the first rule of its table that
// matches and has the form; a node without one runs by ImageNode::evaluate. Every form computes
// what the reference computes (exactly, or within the tolerance its equivalence test states).
// Rules are constants shared by all renders.
struct RewriteRule {
    const char* name;
    // Whether the rule replaces the fragment rooted at node (from its operation, its facts and
    // parameters, and its inputs').
    bool (*matches)(const ImageNode& node);

    // The forms; null where the rule has none. Regions lie inside the node's extent's pixels.
    // A tile of region, as ImageNode::evaluate makes it.
    Tile (*tile)(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                 const Tile* destination) = nullptr;
    // The red channel alone over region (destination, when given, a view of exactly region).
    Plane (*red)(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                 const Plane* destination) = nullptr;
    // The rows of region, `channels` (4 or 1) floats a pixel; null where it does not stream
    // them (the evaluator then computes a tile).
    RowSource::Ptr (*rows)(const ImageNode& node, const PixelRect& region, int channels,
                           const NodeReader& evaluator) = nullptr;
    // For the root of a render: its pixels over region written straight as 8-bit BGRA into rows
    // of bytesPerRow bytes, the top row at `top`, reading the inputs through an evaluator that
    // has materialised all but this node.
    void (*bgra)(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                 std::uint8_t* top, std::size_t bytesPerRow) = nullptr;
    // Where the node's pixels over region are exactly stored 8-bit pixels: those (the node's
    // inputs looked up in rules).
    bool (*stored)(const ImageNode& node, const PixelRect& region, const RuleTable& rules,
                   StoredPixels& out) = nullptr;
    // A recipe of the same extent computing the same as the fragment rooted at node (a fused
    // pass of a higher layer), planned in its place.
    ImageNode::Ptr (*replace)(const ImageNode& node) = nullptr;
};

}  // namespace tavorix
