/*
 * Fills the requested region with a single colour and reads no input. The extent is infinite, so a
 * region may lie anywhere, and color() gives the value without evaluating a tile.
 */
#pragma once

#include <cstddef>

#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/values/Color.h"

namespace tavorix {

// One colour everywhere.
class ConstantNode final : public ImageNode {
public:
    explicit ConstantNode(Color color)
        : ImageNode(Operation::constant, Rect::infinite(), {}, Facts::cheap()), color_(color) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            // The row start is looked up each time instead of letting d run on, so nothing is
            // assumed about the gap between rows in a caller's tile.
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, d += 4) {
                d[0] = color_.r;
                d[1] = color_.g;
                d[2] = color_.b;
                d[3] = color_.a;
            }
        }
        return out;
    }

    const Color& color() const { return color_; }

private:
    const Color color_;
};

}  // namespace tavorix
