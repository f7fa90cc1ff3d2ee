/*
 * Extends a picture without end by repeating its border pixels. A requested region is first
 * clamped onto the source pixels to find the part worth reading; evaluate fetches that part and
 * builds the output rows from it. The source must hold at least one pixel, because std::clamp
 * requires a lower bound no greater than its upper bound.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

// Its input continued outward forever with its edge pixels.
class ClampNode final : public ImageNode {
public:
    explicit ClampNode(Ptr input)
        : ImageNode(Operation::clamp, Rect::infinite(), {input}, factsOf(*input)),
          source_(PixelRect::covering(input->extent())) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        // The last pixel is clamped rather than the exclusive end, so a region beyond the source
        // still reads one edge column. With source columns 0…9, a region of columns 12…15 gives x0
        // = 9 and x1 = 10.
        const int x0 = clampX(region.x), x1 = clampX(region.maxX() - 1) + 1;
        const int y0 = clampY(region.y), y1 = clampY(region.maxY() - 1) + 1;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const PixelRect need = inputRegion(0, region);
        // The region lies wholly inside the source, so the input can write straight into the
        // caller's tile with no copy between.
        if (need == region && destination != nullptr) {
            evaluator.inputInto(*this, 0, region, *destination);
            return *destination;
        }
        const Tile source = evaluator.input(*this, 0, need);
        if (need == region && destination == nullptr)
            return source;
        const Tile out = ScratchPixels::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            // s points at column need.x, not column 0 of the source, hence the offsets from need.x
            // below.
            const float* s = source.row(clampY(y));
            float* d = out.row(y);
            const int inside0 = std::max(region.x, need.x);
            const int inside1 = std::min(region.maxX(), need.maxX());
            for (int x = region.x; x < inside0; ++x)
                std::memcpy(out.at(x, y), s, 16);
            if (inside1 > inside0) {
                std::memcpy(d + (inside0 - region.x) * 4, s + (inside0 - need.x) * 4,
                            sizeof(float) * 4 * std::size_t(inside1 - inside0));
            }
            const float* last = s + (need.width - 1) * 4;
            // Starting at region.x matters when the region lies wholly right of the source: for
            // need 9…10 and region 12…16, inside1 is 10, and starting there would write before the
            // row.
            for (int x = std::max(inside1, region.x); x < region.maxX(); ++x) {
                std::memcpy(out.at(x, y), last, 16);
            }
        }
        return out;
    }

    int clampX(int x) const { return std::clamp(x, source_.x, source_.maxX() - 1); }
    int clampY(int y) const { return std::clamp(y, source_.y, source_.maxY() - 1); }

private:
    // Static because it runs for the base class, before source_ is initialised; that is why the
    // covering rectangle is worked out again here.
    static Facts factsOf(const ImageNode& input) {
        Facts facts = Facts::asCostlyAs(input);
        facts.repeatedEdges = PixelRect::covering(input.extent());
        return facts;
    }

    const PixelRect source_;
};

}  // namespace tavorix
