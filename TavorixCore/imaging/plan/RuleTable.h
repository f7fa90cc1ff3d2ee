#pragma once

#include <vector>

#include "imaging/memory/StoredPixels.h"
#include "imaging/plan/RewriteRule.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// The rewrite rules a render may use, first match first. The empty table is the reference
// mode: every node runs by its own evaluation. Immutable; shared by any number of threads.
class RuleTable {
public:
    explicit RuleTable(std::vector<const RewriteRule*> rules) : rules_(std::move(rules)) {}

    // No rules at all.
    static const RuleTable& none();

    const std::vector<const RewriteRule*>& rules() const { return rules_; }

    // The first rule matching node that has the form `form` (a member of RewriteRule), else
    // null.
    template <class Form>
    const RewriteRule* find(const ImageNode& node, Form RewriteRule::*form) const {
        for (const RewriteRule* rule : rules_) {
            if (rule->*form != nullptr && rule->matches(node))
                return rule;
        }
        return nullptr;
    }

    // Where node's pixels over region are exactly stored 8-bit pixels: those.
    bool storedPixels(const ImageNode& node, const PixelRect& region, StoredPixels& out) const;

private:
    std::vector<const RewriteRule*> rules_;
};

}  // namespace tavorix
