/*
 * Looks up stored pixels through the first matching rule that has that form; if that rule
 * declines, no later one is tried.
 */
#include "imaging/plan/RuleTable.h"

namespace tavorix {

const RuleTable& RuleTable::none() {
    static const RuleTable* const table = new RuleTable({});
    return *table;
}

bool RuleTable::storedPixels(const ImageNode& node, const PixelRect& region,
                             StoredPixels& out) const {
    const RewriteRule* rule = find(node, &RewriteRule::stored);
    return rule != nullptr && rule->stored(node, region, *this, out);
}

}  // namespace tavorix
