#pragma once

#include <memory>
#include <vector>

#include "imaging/plan/RewriteRule.h"
#include "imaging/plan/rules/RowPass.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// `pass` over `extent`, reading `inputs` in its order: streamed into its consumer's rows where
// the consumer reads rows, else computed tile by tile.
Image rowPassImage(std::shared_ptr<const RowPass> pass, const Rect& extent,
                   std::vector<Image> inputs);

// Its rewrite rule: the pass's rows streamed into its consumer.
extern const RewriteRule rowPassRule;

}  // namespace tavorix
