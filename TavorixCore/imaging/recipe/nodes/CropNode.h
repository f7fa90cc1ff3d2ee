/*
 * Limits a picture to whole pixels chosen by their centres. The rectangle becomes pixel bounds
 * once, at construction, and both reading and evaluating go by those bounds: a region wholly
 * inside them passes straight to the input, while any other is cleared first and then receives the
 * kept part.
 */
#pragma once

#include <cmath>
#include <cstddef>

#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

// The pixels of its input whose centres lie inside a rectangle; transparent elsewhere.
class CropNode final : public ImageNode {
public:
    // kept_ comes from rect alone, so it may reach beyond the input's extent, whereas the node's
    // extent is the exact intersection of the two.
    CropNode(Ptr input, const Rect& rect)
        : ImageNode(Operation::crop, input->extent().intersected(rect), {input},
                    Facts::asCostlyAs(*input)),
          kept_(centresInside(rect)) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.intersected(kept_);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        if (kept_.contains(region)) {
            if (destination == nullptr)
                return evaluator.input(*this, 0, region);
            evaluator.inputInto(*this, 0, region, *destination);
            return *destination;
        }
        const Tile out = ScratchPixels::output(region, destination);
        // The copy below covers only the kept part, so without this the remaining pixels would
        // keep whatever the output memory held.
        out.clear();
        const PixelRect inner = region.intersected(kept_);
        if (!inner.isEmpty())
            out.copyFrom(evaluator.input(*this, 0, inner));
        return out;
    }

    // The pixels it keeps of its input.
    const PixelRect& kept() const { return kept_; }

private:
    // Pixels whose centre lies inside r.
    static PixelRect centresInside(const Rect& r) {
        if (r.isInfinite())
            return PixelRect::covering(r);
        // Pixel i has its centre at i + 0.5, so ceil(min − 0.5) is the first pixel kept and
        // ceil(max − 0.5) the exclusive end. For 0.5…2.5 this gives 0 and 2: pixels 0 and 1 stay,
        // as a centre on the lower edge counts and one on the upper edge does not.
        const double x0 = std::ceil(r.minX() - 0.5), x1 = std::ceil(r.maxX() - 0.5);
        const double y0 = std::ceil(r.minY() - 0.5), y1 = std::ceil(r.maxY() - 0.5);
        return PixelRect::covering({x0, y0, x1 - x0, y1 - y0});
    }

    const PixelRect kept_;
};

}  // namespace tavorix
