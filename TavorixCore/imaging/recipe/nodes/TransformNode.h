/*
 * Resamples a picture by working backwards: the centre of each output pixel goes through the
 * inverse map to a point of the input, which is sampled there. inputRegion finds which input
 * pixels those points can touch, and evaluate fetches them before sampling, taking a separable
 * path when the map has no rotation or shear.
 */
#pragma once

#include <cmath>
#include <cstddef>

#include "imaging/kernels/Resampling.h"
#include "imaging/kernels/TileSampling.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/values/AffineTransform.h"

namespace tavorix {

// Its input under an affine map, sampled bilinearly.
class TransformNode final : public ImageNode {
public:
    TransformNode(Ptr input, const AffineTransform& transform)
        : ImageNode(
              Operation::transform,
              input->extent().isInfinite() ? Rect::infinite() : transform.apply(input->extent()),
              {input}, factsOf(*input, transform.inverted())),
          inverse_(transform.inverted()) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        // Bilinear sampling blends neighbouring pixels, so a point near the edge of the mapped box
        // can need a pixel just beyond it; the outset by one covers that.
        const PixelRect reach = PixelRect::covering(inverse_.apply(region.rect())).outset(1, 1);
        const ImageNode& input = *inputs()[0];
        if (input.extent().isInfinite())
            return reach;
        // Pixels farther than one beyond the input's extent are not requested. The one-pixel rim
        // stays, so samples at the border can blend with what lies just outside.
        return reach.intersected(PixelRect::covering(input.extent()).outset(1, 1));
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, inputRegion(0, region));
        const Tile out = ScratchPixels::output(region, destination);
        const AffineTransform& m = inverse_;
        // Without cross terms, input x depends on output x alone and input y on output y alone, so
        // only the scales and offsets are passed on.
        if (axisAligned()) {
            resampleSeparable(source, out, m.a, m.tx, m.d, m.ty);
            return out;
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double cy = y + 0.5;
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                const double cx = x + 0.5;
                sampleBilinear(source, m.a * cx + m.c * cy + m.tx, m.b * cx + m.d * cy + m.ty, d);
            }
        }
        return out;
    }

    // The map from output to input points.
    const AffineTransform& inverse() const { return inverse_; }
    // The comparison is exact: a half turn built from std::sin leaves a tiny b and takes the
    // general path.
    bool axisAligned() const { return inverse_.b == 0 && inverse_.c == 0; }

private:
    // As costly as its input; an enlarging map reads its input's pixels again and again.
    static Facts factsOf(const ImageNode& input, const AffineTransform& m) {
        Facts facts;
        facts.cost = input.cost();
        // m is the inverse map, so (a, b) is the step in the input for one output column and (c,
        // d) for one row. Enlarging twofold gives a step of 0.5, below 1, so neighbouring output
        // pixels share input pixels.
        facts.rereadsInputs = std::hypot(m.a, m.b) < 1 || std::hypot(m.c, m.d) < 1;
        return facts;
    }

    const AffineTransform inverse_;
};

}  // namespace tavorix
