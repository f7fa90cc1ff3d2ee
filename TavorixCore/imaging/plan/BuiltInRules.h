#pragma once

#include "imaging/plan/RewriteRule.h"
#include "imaging/plan/RuleTable.h"

namespace tavorix {

// The rewrite rules renders use: the library's own, in the order they are tried, after those
// that higher layers registered (the latest first). The table stays valid for the process.
// Thread safety: callable from any thread.
const RuleTable& builtInRules();

// Adds rule (a constant that lives for the process) to the table of every render that starts
// after this returns; a rule registered already is not added again.
// Thread safety: callable from any thread.
void registerRule(const RewriteRule& rule);

}  // namespace tavorix
