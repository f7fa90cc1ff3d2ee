#pragma once

#include "imaging/plan/Plan.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// Decides how a render runs. Planning walks the graph once: it counts the consumers of every
// node and gathers, inputs after consumers, the region each node must deliver. Nodes that are
// shared (and not cheap), that compute whole regions, whose consumer samples them anywhere, or
// that an enlarging consumer reads again and again are kept; every other node is computed
// inside its consumer's tiles or streamed into its consumer's rows. Each node then runs in the
// forms of the first rules of the table that match it, else by its reference evaluation.
// Stateless: callable from any thread.
class Planner {
public:
    // rules outlives the plan.
    static Plan plan(const ImageNode& root, const PixelRect& region, const RuleTable& rules);
};

}  // namespace tavorix
