#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "imaging/ImageNode.h"
#include "imaging/PixelRect.h"

namespace tavorix {

// What one render of a recipe over one region does with each of its nodes: made by the
// Planner, carried out by an Evaluator. Immutable once made.
class Plan {
public:
    struct Node {
        const ImageNode* node = nullptr;
        PixelRect region;  // everything any consumer asks of it
        int consumers = 0;
        // Kept: computed once, inputs first, over its whole region. Otherwise it is computed
        // inside its consumer's tiles, or streamed row by row into its consumer's rows.
        bool kept = false;
    };

    // Inputs before their consumers; the root last.
    const std::vector<Node>& nodes() const { return nodes_; }
    std::size_t indexOf(const ImageNode& node) const { return index_.at(&node); }
    const Node& of(const ImageNode& node) const { return nodes_[indexOf(node)]; }

private:
    friend class Planner;

    std::vector<Node> nodes_;
    std::unordered_map<const ImageNode*, std::size_t> index_;
};

}  // namespace tavorix
