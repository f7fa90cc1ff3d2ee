/*
 * Flattens the recipe graph into a list by a depth-first walk that places inputs before consumers,
 * swapping in rule replacements on the way. A second, backward pass then chooses each node's
 * forms, pushes the regions it needs down to its inputs and marks which nodes are kept.
 */
#include "imaging/plan/Planner.h"

#include <utility>

namespace tavorix {

namespace {

void collect(const ImageNode& node, const RuleTable& rules, std::vector<Plan::Node>& nodes,
             std::unordered_map<const ImageNode*, std::size_t>& index,
             std::vector<ImageNode::Ptr>& replacements) {
    // A node reached again only gains a consumer; its inputs are not counted again, as it is
    // computed from them once in the list.
    if (auto found = index.find(&node); found != index.end()) {
        ++nodes[found->second].consumers;
        return;
    }
    if (const RewriteRule* rule = rules.find(node, &RewriteRule::replace)) {
        ImageNode::Ptr replacement = rule->replace(node);
        // The replacement goes through the replace rules too, so a rule must not match its own
        // result, or this would recurse without end.
        collect(*replacement, rules, nodes, index, replacements);
        // Later visits to the original node now count towards its replacement.
        index.emplace(&node, index.at(replacement.get()));
        // The plan holds raw node pointers, so it must also own the replacement to keep them
        // valid.
        replacements.push_back(std::move(replacement));
        return;
    }
    for (const auto& input : node.inputs())
        collect(*input, rules, nodes, index, replacements);
    Plan::Node planned;
    planned.node = &node;
    planned.consumers = 1;
    index.emplace(&node, nodes.size());
    nodes.push_back(planned);
}

}  // namespace

Plan Planner::plan(const ImageNode& root, const PixelRect& region, const RuleTable& rules) {
    Plan plan;
    plan.rules_ = &rules;
    std::vector<Plan::Node>& nodes = plan.nodes_;
    collect(root, rules, nodes, plan.index_, plan.replacements_);
    // Consumers follow their inputs; walk backwards so that every consumer's region is complete
    // before it is passed on.
    nodes.back().region = region;
    nodes.back().consumers = 1;
    for (std::size_t i = nodes.size(); i-- > 0;) {
        Plan::Node& planned = nodes[i];
        const ImageNode& node = *planned.node;
        planned.tile = rules.find(node, &RewriteRule::tile);
        planned.red = rules.find(node, &RewriteRule::red);
        planned.rows = rules.find(node, &RewriteRule::rows);
        planned.bgra = rules.find(node, &RewriteRule::bgra);
        if (node.evaluation() == ImageNode::Evaluation::whole)
            planned.kept = true;
        if (planned.consumers > 1 && node.cost() != ImageNode::Cost::cheap)
            planned.kept = true;
        // A node asked for nothing within its extent requests nothing from its inputs.
        const PixelRect inner = planned.region.intersected(PixelRect::covering(node.extent()));
        if (inner.isEmpty())
            continue;
        for (std::size_t k = 0; k < node.inputs().size(); ++k) {
            Plan::Node& input = nodes[plan.index_.at(node.inputs()[k].get())];
            input.region = input.region.united(node.inputRegion(k, inner));
            if (node.needsWholeInputs())
                input.kept = true;
            if (node.rereadsInputs() && input.node->cost() != ImageNode::Cost::cheap)
                input.kept = true;
        }
    }
    return plan;
}

}  // namespace tavorix
