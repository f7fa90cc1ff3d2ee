#pragma once

#include <vector>

#include "imaging/plan/RewriteRule.h"
#include "imaging/recipe/FragmentNode.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The clones behind the person as a recipe node: its reference evaluation darkens each placed
// layer, composites it over the picture (in order, each over the ones before) and blends the
// picture back in front through the mask; the clones rule draws the layers in one pass over
// the frame, each only over the pixels it covers, and gives the same pixels.
class ClonesFragment final : public FragmentNode {
public:
    struct Layer {
        Image placed;      // a stored cut-out placed in the frame
        float brightness;  // what its red, green and blue are multiplied by
    };

    ClonesFragment(const Image& image, const Image& mask, std::vector<Layer> layers);

    const Image& image() const { return image_; }
    const Image& mask() const { return mask_; }
    const std::vector<Layer>& layers() const { return layers_; }

private:
    const Image image_, mask_;
    const std::vector<Layer> layers_;
};

// The clones' fragment as its one pass (CloneTrail registers it).
extern const RewriteRule clonesRule;

}  // namespace tavorix
