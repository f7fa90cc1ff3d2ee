/*
 * Calls a supplied function once for each pixel of a requested region and stores the four channels
 * it returns. So that the function can sample anywhere, the node asks the evaluator for its inputs
 * over their full extents, whatever region is wanted. It wraps those tiles, the input nodes and
 * the numbers in an argument object that exists for a single evaluate call.
 */
#include "imaging/KernelNode.h"

#include "imaging/Evaluator.h"
#include "imaging/KernelArguments.h"
#include "imaging/TileSampling.h"

namespace tavorix {

namespace {

// Input i takes its pixels from tiles_[i] and its extent from nodes_[i], so both lists must stand
// in the same order. The nodes and the numbers are held by reference, so an instance must not
// outlive the node whose evaluate made it.
class TileArguments final : public KernelArguments {
public:
    TileArguments(const std::vector<ImageNode::Ptr>& nodes, std::vector<Tile> tiles,
                  const std::vector<float>& numbers)
        : nodes_(nodes), tiles_(std::move(tiles)), numbers_(numbers) {}

    int inputCount() const override { return int(tiles_.size()); }
    Color sample(int input, Point p) const override {
        // The index comes from the kernel function, so an input that does not exist reads as clear
        // rather than past the end of the tiles.
        if (input < 0 || input >= inputCount())
            return Color::clear();
        float v[4];
        sampleBilinear(tiles_[std::size_t(input)], p.x, p.y, v);
        return {v[0], v[1], v[2], v[3]};
    }
    Rect inputExtent(int input) const override {
        if (input < 0 || input >= inputCount())
            return {};
        return nodes_[std::size_t(input)]->extent();
    }
    int numberCount() const override { return int(numbers_.size()); }
    float number(int index) const override {
        return index >= 0 && index < numberCount() ? numbers_[std::size_t(index)] : 0.0f;
    }

private:
    const std::vector<ImageNode::Ptr>& nodes_;
    const std::vector<Tile> tiles_;
    const std::vector<float>& numbers_;
};

class KernelNode final : public ImageNode {
public:
    KernelNode(Image::KernelFunction function, const Rect& extent, std::vector<Ptr> inputs,
               std::vector<float> numbers)
        : ImageNode(Operation::kernel, extent, std::move(inputs), wholeInputs()),
          function_(function),
          numbers_(std::move(numbers)) {}

    // The requested region is ignored, because the function may read any point for any pixel. An
    // infinite extent cannot be turned into a finite tile, so the node's own extent stands in for
    // it.
    PixelRect inputRegion(std::size_t index, const PixelRect&) const override {
        const Rect& e = inputs()[index]->extent();
        return PixelRect::covering(e.isInfinite() ? extent() : e);
    }

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        std::vector<Tile> tiles;
        for (std::size_t i = 0; i < inputs().size(); ++i) {
            tiles.push_back(evaluator.input(*this, i, inputRegion(i, region)));
        }
        const TileArguments arguments(inputs(), std::move(tiles), numbers_);
        const Tile out = Evaluator::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                // The function is asked at pixel centres: pixel (3, 7) is evaluated at (3.5, 7.5).
                const Color c = function_(arguments, Point{x + 0.5, y + 0.5});
                d[0] = c.r;
                d[1] = c.g;
                d[2] = c.b;
                d[3] = c.a;
            }
        }
        return out;
    }

private:
    // Only the inputs are kept whole. Evaluation keeps its tiled default, so evaluate may run for
    // one tile of the node at a time.
    static Facts wholeInputs() {
        Facts facts;
        facts.needsWholeInputs = true;
        return facts;
    }

    const Image::KernelFunction function_;
    const std::vector<float> numbers_;
};

}  // namespace

ImageNode::Ptr makeKernelNode(Image::KernelFunction function, const Rect& extent,
                              std::vector<ImageNode::Ptr> inputs, std::vector<float> numbers) {
    return std::make_shared<KernelNode>(function, extent, std::move(inputs), std::move(numbers));
}

}  // namespace tavorix
