#pragma once

#include "imaging/plan/RewriteRule.h"
#include "imaging/recipe/FragmentNode.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The lights as a recipe node: its reference evaluation is the program's fire, lightning and
// neon kernels one after another, those that are on, each over the picture the one before it
// made; the lights rule draws them in one pass (KernelRows::lights) over the blurred masks made
// once from one quarter-size copy of the mask, and gives the same pixels.
class LightsFragment final : public FragmentNode {
public:
    // `on`: fire, lightning, neon; at least one, each with its kernel in the program's table.
    LightsFragment(const Image& image, const Image& mask, double time, double amount,
                   const bool (&on)[3]);

    const Image& image() const { return image_; }
    const Image& mask() const { return mask_; }
    double time() const { return time_; }
    double amount() const { return amount_; }
    bool on(int light) const { return on_[light]; }

private:
    const Image image_, mask_;
    const double time_, amount_;
    const bool on_[3];
};

// The lights' fragment as its one pass (LookRenderer registers it).
extern const RewriteRule lightsRule;

}  // namespace tavorix
