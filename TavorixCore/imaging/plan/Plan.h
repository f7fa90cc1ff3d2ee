#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "imaging/plan/RewriteRule.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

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
        // The rule whose form runs in place of the reference, per form (null: the reference).
        const RewriteRule* tile = nullptr;
        const RewriteRule* red = nullptr;
        const RewriteRule* rows = nullptr;
        const RewriteRule* bgra = nullptr;
    };

    // Inputs before their consumers; the root last.
    const std::vector<Node>& nodes() const { return nodes_; }
    std::size_t indexOf(const ImageNode& node) const { return index_.at(&node); }
    const Node& of(const ImageNode& node) const { return nodes_[indexOf(node)]; }
    const Node& root() const { return nodes_.back(); }
    // The rules the plan was made with.
    const RuleTable& rules() const { return *rules_; }

private:
    friend class Planner;

    std::vector<Node> nodes_;
    // A node replaced by a rule is found at its replacement.
    std::unordered_map<const ImageNode*, std::size_t> index_;
    std::vector<ImageNode::Ptr> replacements_;
    const RuleTable* rules_ = nullptr;
};

}  // namespace tavorix
