#pragma once

#include "imaging/RuleTable.h"

namespace tavorix {

// The library's own rewrite rules, in the order they are tried.
const RuleTable& builtInRules();

}  // namespace tavorix
