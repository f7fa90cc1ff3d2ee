#pragma once

#include "imaging/plan/RewriteRule.h"

namespace tavorix {

// The rewrite rules of the compositing nodes (CompositeNodes). A red-mask blend as one fused pass
// over a stored input (from its bytes, over any background, and straight to BGRA where the
// background is stored too) or of one colour over a stored background; its tiles are made of those
// rows.
extern const RewriteRule redMaskBlendRule;
// Every per-pixel combination streamed as rows into its consumer.
extern const RewriteRule pointwiseRule;

}  // namespace tavorix
