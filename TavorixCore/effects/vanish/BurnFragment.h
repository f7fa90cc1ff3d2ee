#pragma once

#include <QImage>
#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/plan/RewriteRule.h"
#include "imaging/recipe/FragmentNode.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The burn as a recipe node: its reference evaluation is BurnRecipe::image over the given
// embers; the burn rule plans the burn's fused pass (VanishRenderer::burnPass) in its place.
// Needs the noise pictures.
class BurnFragment final : public FragmentNode {
public:
    BurnFragment(const Image& r, const Image& q, const PixelBuffer& mask, double p, double time,
                 std::optional<QImage> sparks);

    const Image& person() const { return r_; }
    const Image& room() const { return q_; }
    const PixelBuffer& mask() const { return mask_; }
    double progress() const { return p_; }
    double time() const { return time_; }
    const std::optional<QImage>& sparks() const { return sparks_; }

private:
    const Image r_, q_;
    const PixelBuffer mask_;
    const double p_, time_;
    const std::optional<QImage> sparks_;
};

// A burn's fragment as its one fused pass, within the recipe's stated tolerance (VanishRenderer
// registers it).
extern const RewriteRule burnRule;

}  // namespace tavorix
