#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

// A node computed pixel by pixel from its inputs at the same pixel, one row at a time: as a
// tile, or (by its rule) as rows streamed into its consumer.
class PointwiseNode : public ImageNode {
public:
    PointwiseNode(Operation operation, Rect extent, std::vector<Ptr> inputs)
        : ImageNode(operation, extent, std::move(inputs)) {}

    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        return region.intersected(PixelRect::covering(inputs()[index]->extent()));
    }

    // Floats a pixel that combine reads of input `index`: 4, or 1 for a mask's red.
    virtual int inputChannels(std::size_t index) const {
        (void)index;
        return 4;
    }
    // One row of `pixels` pixels from the inputs' rows at the same place.
    virtual void combine(const float* const* in, int pixels, float* out) const = 0;

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override;
};

}  // namespace tavorix
