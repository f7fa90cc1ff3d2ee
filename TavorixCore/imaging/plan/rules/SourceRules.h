#pragma once

#include "imaging/plan/RewriteRule.h"

namespace tavorix {

// The rewrite rules of the recipe leaves (SourceNodes). A stored buffer: rows converted as they are
// read, the red channel converted alone, and its bytes themselves (stored pixels).
extern const RewriteRule storedSourceRule;
// A constant: rows of one colour (which fused kernels see as such), its red alone.
extern const RewriteRule constantRule;
// A gradient's red alone, vectorised.
extern const RewriteRule gradientRedRule;

}  // namespace tavorix
