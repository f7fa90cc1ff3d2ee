#pragma once

#include "imaging/plan/RewriteRule.h"

namespace tavorix {

// The rewrite rules of the geometry nodes (GeometryNodes). An axis-aligned map: rows resampled as
// they are streamed, the red resampled alone; over stored BGRA bytes (moved or cut, not clamped)
// enlarged into BGRA in fixed point straight from the bytes.
extern const RewriteRule storedResampleRule;
extern const RewriteRule resampleRule;
// Moves, cuts and clamps: rows, red and stored pixels passed through from the input.
extern const RewriteRule translateRule;
extern const RewriteRule cropRule;
extern const RewriteRule clampRule;

}  // namespace tavorix
