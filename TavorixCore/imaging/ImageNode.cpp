#include "imaging/ImageNode.h"

#include "imaging/Evaluator.h"

namespace tavorix {

Plane ImageNode::evaluateRed(const PixelRect& region, const Evaluator& evaluator,
                             const Plane* destination) const {
    const Tile pixels = evaluate(region, evaluator, nullptr);
    const Plane out = Evaluator::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y) {
        const float* s = pixels.row(y);
        float* d = out.row(y);
        for (int i = 0; i < region.width; ++i)
            d[i] = s[i * 4];
    }
    return out;
}

}  // namespace tavorix
