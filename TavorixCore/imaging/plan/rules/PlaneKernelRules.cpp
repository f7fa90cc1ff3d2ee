/*
 * Renders a plane kernel to BGRA bytes through a small float tile for each band, which is refilled
 * and converted step by step.
 */
#include "imaging/plan/rules/PlaneKernelRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/PlaneKernelNode.h"

namespace tavorix {

namespace {

bool isPlaneKernel(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::planeKernel;
}

// Row by row (a kernel of bands band by band) into float rows of scratch, each converted as
// soon as it is made.
void planeKernelBgra(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                     std::uint8_t* top, std::size_t bytesPerRow) {
    const PlaneKernelNode& kernel = static_cast<const PlaneKernelNode&>(node);
    const auto& convert = RowKernels::best().floatToBgra;
    kernel.run(region, evaluator, [&](const PixelRect& band, const PlaneKernelNode::Rows& rows) {
        // A kernel that makes whole bands gets the band's height as its step, so the loop below
        // runs once. Any other kernel makes one row at a time, into the same scratch row.
        const int step = kernel.bandsAtOnce() ? band.height : 1;
        const Tile made = ScratchPixels::allocate({band.x, band.y, band.width, step});
        for (int y = band.y; y < band.maxY(); y += step) {
            const int end = std::min(y + step, band.maxY());
            rows(y, end, made.data, made.stride);
            for (int r = y; r < end; ++r) {
                // Rows are written top down while y grows upward: for a region of rows 0 to 99,
                // row 99 goes to top and row 0 to 99 * bytesPerRow. The column offset lets a band
                // cover part of the width.
                convert(made.data + (r - y) * made.stride, band.width,
                        top + std::size_t(region.maxY() - 1 - r) * bytesPerRow +
                            std::size_t(band.x - region.x) * 4);
            }
        }
    });
}

}  // namespace

const RewriteRule planeKernelBgraRule{
    .name = "plane kernel into BGRA",
    .matches = isPlaneKernel,
    .bgra = planeKernelBgra,
};

}  // namespace tavorix
