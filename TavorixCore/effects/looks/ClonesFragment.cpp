/*
 * The clones exist here in two forms that must agree: a recipe built from ordinary image
 * operations, and a row pass that replaces it when the rewrite rule matches. The fragment's
 * constructor builds the recipe and also keeps the picture, mask and layers, from which clonesPass
 * later assembles the pass and its inputs. Both darken each layer, lay it over what is behind and
 * blend the picture in front last, so a change to one form needs the same change in the other.
 */
#include "effects/looks/ClonesFragment.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/plan/rules/RowPass.h"
#include "imaging/plan/rules/RowPassNode.h"

namespace tavorix {

namespace {

// The colour matrix that multiplies red, green and blue by b (RowKernels::colorMatrix's layout).
std::array<float, 20> darkening(float b) {
    // Five groups of four, in the order of the colorMatrix arguments in recipe. The fourth leaves
    // alpha alone, so a darkened layer still hides as much as before; the last adds nothing.
    return {b, 0, 0, 0, 0, b, 0, 0, 0, 0, b, 0, 0, 0, 0, 1, 0, 0, 0, 0};
}

Image recipe(const Image& image, const Image& mask,
             const std::vector<ClonesFragment::Layer>& layers) {
    Image behind = image;
    for (const ClonesFragment::Layer& layer : layers) {
        const float b = layer.brightness;
        behind =
            layer.placed
                .colorMatrix({b, 0, 0, 0}, {0, b, 0, 0}, {0, 0, b, 0}, {0, 0, 0, 1}, {0, 0, 0, 0})
                .composited(behind);
    }
    return image.blendedWithRedMask(behind.cropped(image.extent()), mask);
}

// Inputs: 0 the picture, 1 the mask (its red), then the placed layers, each read only over
// the pixels it covers.
class ClonesPass final : public RowPass {
public:
    explicit ClonesPass(const ClonesFragment& clones) {
        for (const ClonesFragment::Layer& layer : clones.layers()) {
            covered_.push_back(PixelRect::covering(layer.placed.extent()));
            matrices_.push_back(darkening(layer.brightness));
        }
    }

    int channels(std::size_t index) const override { return index == 1 ? 1 : 4; }

    // Layer inputs start at 2, hence index - 2. The intersection may be empty, which row() has to
    // check before it reads that input.
    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        return index < 2 ? region : region.intersected(covered_[index - 2]);
    }

    std::unique_ptr<Rows> rows(const PixelRect& region, Inputs& inputs) const override {
        return std::make_unique<ClonesRows>(*this, region, inputs);
    }

private:
    class ClonesRows final : public Rows {
    public:
        // Each buffer holds one row of the region at four floats per pixel and is reused from row
        // to row.
        ClonesRows(const ClonesPass& pass, const PixelRect& region, Inputs& inputs)
            : pass_(pass),
              region_(region),
              inputs_(inputs),
              kernels_(RowKernels::best()),
              behind_(ScratchArena::local().allocate(std::size_t(region.width) * 4)),
              darkened_(ScratchArena::local().allocate(std::size_t(region.width) * 4)) {}

        void row(int y, float* out) override {
            const float* image = inputs_.row(0, y);
            // The layers are built up on a copy because the untouched picture row is needed again
            // for the final mask blend.
            std::memcpy(behind_, image, std::size_t(region_.width) * 4 * sizeof(float));
            for (std::size_t k = 0; k < pass_.covered_.size(); ++k) {
                const PixelRect span = pass_.inputRegion(k + 2, region_);
                if (span.isEmpty() || y < span.y || y >= span.maxY())
                    continue;
                // The span may begin to the right of the region: with region x 100 and span x 160,
                // the layer starts 60 pixels, or 240 floats, into the row. The composite is then
                // written back in place.
                float* under = behind_ + std::size_t(span.x - region_.x) * 4;
                kernels_.colorMatrix(inputs_.row(k + 2, y), pass_.matrices_[k].data(), span.width,
                                     darkened_);
                kernels_.sourceOver(darkened_, under, span.width, under);
            }
            kernels_.redMaskBlend(image, behind_, inputs_.row(1, y), region_.width, out);
        }

    private:
        const ClonesPass& pass_;
        const PixelRect region_;
        Inputs& inputs_;
        const RowKernels& kernels_;
        float* const behind_;
        float* const darkened_;
    };

    std::vector<PixelRect> covered_;
    std::vector<std::array<float, 20>> matrices_;
};

// Other nodes are fragments too, so the operation alone is not enough. The type check is what
// makes the static_cast in clonesPass valid.
bool isClones(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::fragment &&
           dynamic_cast<const ClonesFragment*>(&node) != nullptr;
}

ImageNode::Ptr clonesPass(const ImageNode& node) {
    const auto& clones = static_cast<const ClonesFragment&>(node);
    std::vector<Image> inputs{clones.image(), clones.mask()};
    // The layers follow the picture and mask in drawing order, matching the index + 2 that
    // ClonesPass uses to pair each input with its rectangle and matrix.
    for (const ClonesFragment::Layer& layer : clones.layers())
        inputs.push_back(layer.placed);
    return rowPassImage(std::make_shared<const ClonesPass>(clones), clones.image().extent(),
                        std::move(inputs))
        .node();
}

}  // namespace

// The base is initialised before the members, so recipe reads the layers before they are moved
// into layers_.
ClonesFragment::ClonesFragment(const Image& image, const Image& mask, std::vector<Layer> layers)
    : FragmentNode(recipe(image, mask, layers).node()),
      image_(image),
      mask_(mask),
      layers_(std::move(layers)) {}

const RewriteRule clonesRule{
    .name = "clones pass",
    .matches = isClones,
    .replace = clonesPass,
};

}  // namespace tavorix
