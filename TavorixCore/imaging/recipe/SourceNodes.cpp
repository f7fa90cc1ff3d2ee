/*
 * Gives recipes their leaf nodes through factory functions, so callers hold an ImageNode::Ptr and
 * need not include the concrete node classes. Three of the factories wrap classes from the nodes
 * folder; the bitmap factory wraps a class private to this file, which converts the stored bytes
 * to float each time a region is evaluated.
 */
#include "imaging/recipe/SourceNodes.h"

#include <cstddef>
#include <memory>

#include "imaging/kernels/PixelConversion.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/ConstantNode.h"
#include "imaging/recipe/nodes/LinearGradientNode.h"
#include "imaging/recipe/nodes/PixelBufferNode.h"

namespace tavorix {

namespace {

class BitmapNode final : public ImageNode {
public:
    explicit BitmapNode(const QImage& bitmap)
        : ImageNode(Operation::bitmap, {0, 0, double(bitmap.width()), double(bitmap.height())}, {},
                    Facts::cheap()),
          bitmap_(bitmap) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const int height = bitmap_.height();
        for (int y = region.y; y < region.maxY(); ++y) {
            rgbaToFloat(bitmap_.constScanLine(height - 1 - y) + region.x * 4, region.width,
                        out.row(y));
        }
        return out;
    }

private:
    // A QImage copy shares its pixel data until one side is modified, so building the node copies
    // no pixels.
    const QImage bitmap_;
};

}  // namespace

ImageNode::Ptr makePixelBufferNode(const PixelBuffer& buffer) {
    return std::make_shared<PixelBufferNode>(buffer);
}

ImageNode::Ptr makeBitmapNode(const QImage& bitmap) {
    return std::make_shared<BitmapNode>(bitmap);
}

ImageNode::Ptr makeConstantNode(Color color) {
    return std::make_shared<ConstantNode>(color);
}

ImageNode::Ptr makeLinearGradientNode(Point point0, Color color0, Point point1, Color color1) {
    return std::make_shared<LinearGradientNode>(point0, color0, point1, color1);
}

}  // namespace tavorix
