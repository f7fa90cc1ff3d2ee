/*
 * Moves a picture by whole pixels without computing any sample. The requested region is shifted
 * back to the input's coordinates, the input is evaluated there, and only the coordinates of the
 * tile change.
 */
#pragma once

#include <cstddef>

#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/values/AffineTransform.h"

namespace tavorix {

// Its input moved by whole pixels.
class TranslateNode final : public ImageNode {
public:
    TranslateNode(Ptr input, int dx, int dy)
        : ImageNode(Operation::translate,
                    input->extent().isInfinite()
                        ? Rect::infinite()
                        : AffineTransform::translation(dx, dy).apply(input->extent()),
                    {input}, Facts::asCostlyAs(*input)),
          dx_(dx),
          dy_(dy) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        // With dx_ = 5, output columns 10…19 come from input columns 5…14.
        return region.shifted(-dx_, -dy_);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        if (destination == nullptr)
            return evaluator.input(*this, 0, region.shifted(-dx_, -dy_)).relabelled(dx_, dy_);
        // The destination is relabelled the opposite way, so the input writes in its own
        // coordinates yet lands in the caller's memory: its column 5 is output column 10 when dx_
        // is 5.
        evaluator.inputInto(*this, 0, region.shifted(-dx_, -dy_),
                            destination->relabelled(-dx_, -dy_));
        return *destination;
    }

    int dx() const { return dx_; }
    int dy() const { return dy_; }

private:
    const int dx_, dy_;
};

}  // namespace tavorix
