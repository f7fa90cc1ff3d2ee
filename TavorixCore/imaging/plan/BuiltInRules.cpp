#include "imaging/plan/BuiltInRules.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/Mutex.h"
#include "imaging/plan/rules/CompositeRules.h"
#include "imaging/plan/rules/GeometryRules.h"
#include "imaging/plan/rules/PlaneKernelRules.h"
#include "imaging/plan/rules/RowPassNode.h"
#include "imaging/plan/rules/SourceRules.h"

namespace tavorix {

namespace {

// Where two rules match the same node, the first gives each form it has.
const std::vector<const RewriteRule*>& libraryRules() {
    static const std::vector<const RewriteRule*> rules{
        &storedSourceRule, &constantRule,  &gradientRedRule,    &translateRule,
        &cropRule,         &clampRule,     &storedResampleRule, &resampleRule,
        &redMaskBlendRule, &pointwiseRule, &rowPassRule,        &planeKernelBgraRule,
    };
    return rules;
}

// The current table. Each registration makes a new one; the earlier ones stay, for the renders
// that still use them.
struct Tables {
    Tables() {
        made.push_back(std::make_unique<const RuleTable>(libraryRules()));
        current.store(made.back().get());
    }

    Mutex lock;
    std::vector<std::unique_ptr<const RuleTable>> made TAVORIX_GUARDED_BY(lock);
    std::atomic<const RuleTable*> current;
};

Tables& tables() {
    static Tables* const t = new Tables;
    return *t;
}

}  // namespace

const RuleTable& builtInRules() {
    return *tables().current.load(std::memory_order_acquire);
}

void registerRule(const RewriteRule& rule) {
    Tables& t = tables();
    const MutexLock lock(t.lock);
    const std::vector<const RewriteRule*>& rules = t.current.load()->rules();
    if (std::find(rules.begin(), rules.end(), &rule) != rules.end())
        return;
    std::vector<const RewriteRule*> more{&rule};
    more.insert(more.end(), rules.begin(), rules.end());
    t.made.push_back(std::make_unique<const RuleTable>(std::move(more)));
    t.current.store(t.made.back().get(), std::memory_order_release);
}

}  // namespace tavorix
