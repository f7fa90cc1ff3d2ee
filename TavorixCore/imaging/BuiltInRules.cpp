#include "imaging/BuiltInRules.h"

#include "imaging/CompositeNodes.h"
#include "imaging/GeometryNodes.h"
#include "imaging/PlaneKernelNode.h"
#include "imaging/RowPassNode.h"
#include "imaging/SourceNodes.h"

namespace tavorix {

const RuleTable& builtInRules() {
    // Where two rules match the same node, the first gives each form it has.
    static const RuleTable* const table = new RuleTable({
        &storedSourceRule,
        &constantRule,
        &gradientRedRule,
        &translateRule,
        &cropRule,
        &clampRule,
        &storedResampleRule,
        &resampleRule,
        &redMaskBlendRule,
        &pointwiseRule,
        &rowPassRule,
        &planeKernelBgraRule,
    });
    return *table;
}

}  // namespace tavorix
