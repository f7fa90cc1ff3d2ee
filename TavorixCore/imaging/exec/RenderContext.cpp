/*
 * Turns an image recipe into 8-bit pixels in a pixel buffer, a bitmap or a JPEG file. The public
 * calls check the bounds and describe the target memory as a Destination, then share renderInto,
 * which tries the ways from cheapest to dearest: clearing for an empty image, copying stored
 * bytes, letting the root write its own BGRA, and last converting float rows band by band. Image
 * rows count upward and memory rows downward, so each path flips y.
 */
#include "imaging/exec/RenderContext.h"

#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "imaging/exec/Evaluator.h"
#include "imaging/kernels/PixelConversion.h"
#include "imaging/kernels/TileLoops.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/plan/BuiltInRules.h"
#include "imaging/plan/Planner.h"
#include "imaging/recipe/ImageNode.h"

namespace tavorix {

namespace {

// Where rendered rows go: row 0 is the top row of the region.
struct Destination {
    // red takes one byte per pixel, the others four; rgbx is rgba with the last byte fixed at 255.
    enum class Layout { bgra, rgba, rgbx, red };
    std::uint8_t* data = nullptr;
    std::size_t bytesPerRow = 0;
    Layout layout = Layout::bgra;
    std::uint8_t* row(int r) const { return data + std::size_t(r) * bytesPerRow; }
};

// For bgra the source writes the bytes itself and may avoid floats; the other layouts read a float
// row of four channels per pixel and convert it, red included.
void writeRow(RowSource& rows, int y, int width, std::uint8_t* d, Destination::Layout layout) {
    switch (layout) {
        case Destination::Layout::bgra:
            rows.rowBgra(y, d);
            break;
        case Destination::Layout::rgba:
            floatToRgba(rows.row(y), width, d);
            break;
        case Destination::Layout::rgbx:
            floatToRgbx(rows.row(y), width, d);
            break;
        case Destination::Layout::red:
            floatRedToGray(rows.row(y), width, d);
            break;
    }
}

// Copies stored 8-bit pixels straight across when the recipe is nothing but a view of them.
bool copyStored(const ImageNode& root, const PixelRect& region, const Destination& to,
                const RuleTable& rules) {
    StoredPixels stored;
    if (!rules.storedPixels(root, region, stored))
        return false;
    const bool bgra = stored.buffer.format() == PixelBuffer::Format::BGRA8;
    // Bytes can be copied only if both sides have the same layout: BGRA8 to bgra, the
    // single-channel format to red. An rgba or rgbx target is always rendered.
    if (bgra ? to.layout != Destination::Layout::bgra : to.layout != Destination::Layout::red) {
        return false;
    }
    const int bpp = bgra ? 4 : 1;
    const int height = stored.buffer.height();
    const std::size_t bytes = std::size_t(region.width) * std::size_t(bpp);
    TileLoops::forEachRange(0, region.height, 64, [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            // With a buffer 100 high and a stored region from y = 20 to 50, r = 0 gives y = 49 and
            // buffer row 50, and r = 29 gives y = 20 and row 79.
            const int y = stored.region.maxY() - 1 - r;
            const std::uint8_t* s = stored.buffer.row(height - 1 - y) + stored.region.x * bpp;
            std::uint8_t* d = to.row(r);
            // The target may be the stored buffer itself, and memcpy must not be given overlapping
            // memory.
            if (s != d)
                std::memcpy(d, s, bytes);
        }
    });
    return true;
}

bool renderInto(const Image& image, const PixelRect& region, const Destination& to,
                const RuleTable& rules) {
    if (region.isEmpty())
        return true;
    if (!image.node()) {
        const std::size_t bytes =
            std::size_t(region.width) * (to.layout == Destination::Layout::red ? 1 : 4);
        for (int r = 0; r < region.height; ++r)
            std::memset(to.row(r), 0, bytes);
        // The zero fill gives black, but this layout needs its fourth byte at 255.
        if (to.layout == Destination::Layout::rgbx) {
            for (int r = 0; r < region.height; ++r) {
                for (int i = 0; i < region.width; ++i)
                    to.row(r)[i * 4 + 3] = 255;
            }
        }
        return true;
    }
    const ImageNode& root = *image.node();
    // Running out of memory is reported as false; some rows may already have been written by then.
    try {
        if (copyStored(root, region, to, rules))
            return true;
        Evaluator evaluator(Planner::plan(root, region, rules));
        // The root as planned (a rule may have put another node in its place).
        const Plan::Node& top = evaluator.plan().root();
        // The root is asked for the whole region here with no padding around it, so the region
        // must lie inside its extent. Only its inputs are materialised, since it writes the final
        // bytes itself.
        if (to.layout == Destination::Layout::bgra && top.bgra != nullptr &&
            PixelRect::covering(root.extent()).contains(region)) {
            evaluator.materialiseInputs();
            top.bgra->bgra(*top.node, region, evaluator, to.data, to.bytesPerRow);
            return true;
        }
        evaluator.materialise();
        TileLoops::forEachBand(region, [&](const PixelRect& band) {
            const RowSource::Ptr rows = evaluator.rows(root, band, 4);
            // A band may start to the right of the region's left edge; the offset is in bytes, so
            // it depends on the layout.
            const std::size_t offset =
                std::size_t(band.x - region.x) * (to.layout == Destination::Layout::red ? 1 : 4);
            // Top row first: rows of stored buffers run upward through memory from the top.
            for (int y = band.maxY() - 1; y >= band.y; --y) {
                writeRow(*rows, y, band.width, to.row(region.maxY() - 1 - y) + offset, to.layout);
            }
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The infinity test comes first, and NaN fails the comparisons with floor. Sides are limited to
// 32768, which keeps the casts to int in range.
bool wholePixels(const Rect& bounds) {
    return !bounds.isInfinite() && bounds.x == std::floor(bounds.x) &&
           bounds.y == std::floor(bounds.y) && bounds.width == std::floor(bounds.width) &&
           bounds.height == std::floor(bounds.height) && bounds.width <= (1 << 15) &&
           bounds.height <= (1 << 15);
}

}  // namespace

bool RenderContext::render(const Image& image, const Rect& bounds, const PixelBuffer& target) {
    return render(image, bounds, target, builtInRules());
}

bool RenderContext::render(const Image& image, const Rect& bounds, const PixelBuffer& target,
                           const RuleTable& rules) {
    // The target must match the bounds exactly, as rows are written with no clipping.
    if (!target || !wholePixels(bounds) || int(bounds.width) != target.width() ||
        int(bounds.height) != target.height()) {
        return false;
    }
    const Destination to{target.data(), target.bytesPerRow(),
                         target.format() == PixelBuffer::Format::BGRA8 ? Destination::Layout::bgra
                                                                       : Destination::Layout::red};
    return renderInto(image, PixelRect::covering(bounds), to, rules);
}

QImage RenderContext::renderBitmap(const Image& image, const Rect& bounds) {
    return renderBitmap(image, bounds, builtInRules());
}

// A null bitmap stands for every failure: bounds that are empty or not whole pixels, no memory for
// the bitmap, or a failed render.
QImage RenderContext::renderBitmap(const Image& image, const Rect& bounds, const RuleTable& rules) {
    if (!wholePixels(bounds) || bounds.isEmpty())
        return {};
    QImage bitmap(int(bounds.width), int(bounds.height), QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return {};
    const Destination to{bitmap.bits(), std::size_t(bitmap.bytesPerLine()),
                         Destination::Layout::rgba};
    if (!renderInto(image, PixelRect::covering(bounds), to, rules))
        return {};
    return bitmap;
}

bool RenderContext::writeJPEG(const Image& image, const Rect& bounds, const QString& path,
                              double quality) {
    if (!wholePixels(bounds) || bounds.isEmpty())
        return false;
    // Qt expects the fourth byte of this format to be 255, which the rgbx layout guarantees even
    // for an empty image.
    QImage bitmap(int(bounds.width), int(bounds.height), QImage::Format_RGBX8888);
    if (bitmap.isNull())
        return false;
    const Destination to{bitmap.bits(), std::size_t(bitmap.bytesPerLine()),
                         Destination::Layout::rgbx};
    if (!renderInto(image, PixelRect::covering(bounds), to, builtInRules()))
        return false;
    QImageWriter writer(path, "jpeg");
    // Maps 0 to 1 onto Qt's 0 to 100, so 0.85 becomes 85. Clamping first keeps out negative
    // values, as Qt takes -1 to mean its default quality.
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    return writer.write(bitmap);
}

}  // namespace tavorix
