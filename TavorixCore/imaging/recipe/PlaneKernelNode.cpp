/*
 * Evaluates a plane kernel over a region. evaluate picks the output and run does the work: it lays
 * the inputs out as zero-bordered float planes in one block of thread memory, lets the kernel
 * prepare its workspace behind them, then computes the region band by band. fill loads the planes
 * of one input, straight from stored bytes where the reader offers them. The planes must be
 * complete before prepare, and prepare before the first row, since each step reads what the one
 * before wrote.
 */
#include "imaging/recipe/PlaneKernelNode.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "imaging/kernels/PixelConversion.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TileLoops.h"
#include "imaging/memory/RenderScratch.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/PlaneKernelNode.h"

namespace tavorix {

namespace {

// Memory of a render thread, grown to the largest request; what it held is dropped (zeroed
// when `zeroed`) when it grows.
template <bool zeroed>
class ThreadMemory {
public:
    // Returns at least this many floats, aligned to 64 bytes. The pointer holds until a larger
    // request replaces the block. A first request for 0 floats allocates nothing and returns null.
    float* reserve(std::size_t floats) {
        if (capacity_ < floats) {
            // Rounded up to a multiple of 64, as aligned_alloc expects a size that is a multiple
            // of the alignment: 20 floats are 80 bytes and take 128.
            const std::size_t bytes = (floats * sizeof(float) + 63) & ~std::size_t(63);
            memory_.reset(static_cast<float*>(std::aligned_alloc(64, bytes)));
            if (!memory_)
                throw std::bad_alloc();
            if (zeroed)
                std::memset(memory_.get(), 0, bytes);
            capacity_ = floats;
        }
        return memory_.get();
    }

private:
    // Memory from aligned_alloc must go back through free, not delete[].
    std::unique_ptr<float[], void (*)(void*)> memory_{nullptr, std::free};
    std::size_t capacity_ = 0;
};

// The planes of one kernel, kept from kernel to kernel and render to render: a thread
// evaluates one kernel at a time (a kernel's inputs are computed before it), and reusing one
// block keeps the render threads' scratch arenas from growing by a set of planes for every
// kernel of a frame.
struct PlaneMemory : ThreadMemory<false> {};
// What a kernel's rows keep on a thread (PlaneKernel::threadFloats).
struct KernelThreadMemory : ThreadMemory<true> {};

// Red, green and blue of n RGBA pixels into three planes; four pixels at a time transposed.
void deinterleave(const float* rgba, int n, float* red, float* green, float* blue) {
    // Shared by both loops, so the second takes up where the vectors stop: of 10 pixels, 8 go by
    // vectors and 2 singly.
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4) {
        __m128 r = _mm_loadu_ps(rgba + k * 4), g = _mm_loadu_ps(rgba + k * 4 + 4);
        __m128 b = _mm_loadu_ps(rgba + k * 4 + 8), a = _mm_loadu_ps(rgba + k * 4 + 12);
        // Turns four pixels into four channels; the alphas end up in a and are dropped.
        _MM_TRANSPOSE4_PS(r, g, b, a);
        _mm_storeu_ps(red + k, r);
        _mm_storeu_ps(green + k, g);
        _mm_storeu_ps(blue + k, b);
    }
#endif
    for (; k < n; ++k) {
        red[k] = rgba[k * 4 + 0];
        green[k] = rgba[k * 4 + 1];
        blue[k] = rgba[k * 4 + 2];
    }
}

}  // namespace

Tile PlaneKernelNode::evaluate(const PixelRect& region, const NodeReader& evaluator,
                               const Tile* destination) const {
    const Tile out = ScratchPixels::output(region, destination);
    // Rows are written directly into the output tile, each band starting at its own lowest row.
    run(region, evaluator, [&](const PixelRect& band, const Rows& rows) {
        rows(band.y, band.maxY(), out.at(band.x, band.y), out.stride);
    });
    return out;
}

void PlaneKernelNode::run(
    const PixelRect& region, const NodeReader& evaluator,
    const std::function<void(const PixelRect& band, const Rows& rows)>& write) const {
    // The planes span the whole extent even when region is smaller, so a kernel may read any pixel
    // of its frame for any row.
    const PixelRect all = PixelRect::covering(extent());
    constexpr int margin = KernelPlanes::margin;
    // For 100 × 50 pixels a row takes 100 + 32 + 16 = 148 floats and a plane 82 rows, 12136 floats
    // in all.
    const std::ptrdiff_t stride = all.width + 2 * margin + KernelPlanes::slack;
    const std::size_t planeFloats = std::size_t(stride) * std::size_t(all.height + 2 * margin);

    KernelPlanes view;
    view.x = all.x;
    view.y = all.y;
    view.width = all.width;
    view.height = all.height;
    view.stride = stride;
    view.numbers = numbers_.data();
    view.numberCount = int(numbers_.size());

    // Planes that need memory, with a repeated input counted once: colour A, mask B and colour A
    // again need 3 + 1 = 4.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < inputs().size(); ++i) {
        if (sameInputBefore(i) == i)
            distinct += kinds_[i] == PlaneKernel::Input::colour ? 3 : 1;
    }
    // The kernel sees only the geometry and its numbers here; planes and planeCount are not set
    // yet.
    const std::size_t workspaceFloats =
        kernel_.workspaceFloats != nullptr ? kernel_.workspaceFloats(view) : 0;
    const RenderScratch& scratch = evaluator.scratch();
    float* memory = scratch.local<PlaneMemory>().reserve(distinct * planeFloats +
                                                         std::max<std::size_t>(1, workspaceFloats));
    // Taken now because the loop below advances memory from plane to plane.
    float* workspace = memory + distinct * planeFloats;

    std::vector<const float*> planes;
    for (std::size_t i = 0; i < inputs().size(); ++i) {
        const int count = kinds_[i] == PlaneKernel::Input::colour ? 3 : 1;
        const std::size_t same = sameInputBefore(i);
        if (same < i) {
            const std::size_t at = planeIndex(same);
            planes.insert(planes.end(), planes.begin() + std::ptrdiff_t(at),
                          planes.begin() + std::ptrdiff_t(at + std::size_t(count)));
            continue;
        }
        float* own[3] = {};
        for (int c = 0; c < count; ++c) {
            own[c] = memory;
            memory += planeFloats;
            // The kernel's pointer skips the lower margin rows and the left margin, so index 0 is
            // pixel (x, y) and offsets down to -16 on either axis still hit zeros. With a stride
            // of 148 that is 16 · 148 + 16 = 2384 floats in.
            planes.push_back(own[c] + margin * stride + margin);
        }
        fill(i, all, stride, own, count, evaluator);
    }
    // Set only after the loop, because the vector may move its storage while it grows.
    view.planes = planes.data();
    view.planeCount = int(planes.size());

    if (kernel_.prepare != nullptr)
        kernel_.prepare(view, workspace);

    TileLoops::forEachBand(region, [&](const PixelRect& band) {
        // Requested inside the band's function, so that it belongs to the thread that runs the
        // band.
        float* const thread =
            kernel_.threadFloats != nullptr
                ? scratch.local<KernelThreadMemory>().reserve(kernel_.threadFloats(view))
                : nullptr;
        write(band, [&](int y0, int y1, float* rgba, std::ptrdiff_t rowStride) {
            // A kernel with a band function is run through it even if it also has a row function.
            if (kernel_.band != nullptr) {
                float* scratch = ScratchArena::local().allocate(
                    std::max<std::size_t>(1, kernel_.bandFloats(view)));
                kernel_.band(view, workspace, scratch, y0, y1, band.x, band.maxX(), rgba,
                             rowStride);
                return;
            }
            for (int y = y0; y < y1; ++y) {
                kernel_.row(view, workspace, thread, y, band.x, band.maxX(),
                            rgba + (y - y0) * rowStride);
            }
        });
    });
}

// The first input with the same node and the same kind, or index itself if there is none, so a
// result equal to index marks a first occurrence. The kind must match because a colour input has
// three planes and a mask one.
std::size_t PlaneKernelNode::sameInputBefore(std::size_t index) const {
    for (std::size_t k = 0; k < index; ++k) {
        if (inputs()[k] == inputs()[index] && kinds_[k] == kinds_[index])
            return k;
    }
    return index;
}

// Position of an input's first plane in the list the kernel sees. Repeated inputs count here,
// unlike in the memory total: after colour, mask, colour, the next input starts at 7.
std::size_t PlaneKernelNode::planeIndex(std::size_t input) const {
    std::size_t at = 0;
    for (std::size_t k = 0; k < input; ++k)
        at += kinds_[k] == PlaneKernel::Input::colour ? 3 : 1;
    return at;
}

void PlaneKernelNode::fill(std::size_t i, const PixelRect& all, std::ptrdiff_t stride,
                           float* const* memory, int count, const NodeReader& evaluator) const {
    constexpr int margin = KernelPlanes::margin;
    const std::size_t rowBytes = std::size_t(stride) * sizeof(float);
    for (int c = 0; c < count; ++c) {
        // The block is reused between kernels and holds old values, so the margins have to be
        // cleared each time. These are the full rows below and above the picture; the sides are
        // cleared row by row further down.
        std::memset(memory[c], 0, rowBytes * margin);
        std::memset(memory[c] + (margin + all.height) * stride, 0, rowBytes * margin);
    }
    const bool colour = kinds_[i] == PlaneKernel::Input::colour;
    // Stored 8-bit pixels are converted straight into the planes.
    StoredPixels stored;
    const bool bytes = evaluator.storedPixels(*inputs()[i], all, stored);
    TileLoops::forEachBand(all, [&](const PixelRect& band) {
        // Only the form that will be read is fetched; with stored bytes both stay empty.
        const Tile tile = colour && !bytes ? evaluator.input(*this, i, band) : Tile{};
        const Plane plane = !colour && !bytes ? evaluator.inputRed(*this, i, band) : Plane{};
        for (int y = band.y; y < band.maxY(); ++y) {
            float* d[3] = {};
            for (int c = 0; c < count; ++c) {
                float* row = memory[c] + (y - all.y + margin) * stride;
                std::fill(row, row + margin, 0.0f);
                // Clears the right margin and the slack together, 32 floats.
                std::fill(row + margin + all.width, row + stride, 0.0f);
                d[c] = row + margin;
            }
            if (bytes) {
                fillStored(stored, y - all.y, all.width, d, count);
            } else if (colour) {
                deinterleave(tile.at(all.x, y), all.width, d[0], d[1], d[2]);
            } else {
                std::memcpy(d[0], plane.at(all.x, y), std::size_t(all.width) * sizeof(float));
            }
        }
    });
}

void PlaneKernelNode::fillStored(const StoredPixels& stored, int r, int width, float* const* d,
                                 int count) {
    const PixelBuffer& buffer = stored.buffer;
    const bool bgra = buffer.format() == PixelBuffer::Format::BGRA8;
    // Stored rows run from the top while r counts upward from the bottom of the region, hence the
    // flip: with height 100 and region.y 10, r = 0 reads row 89 and r = 1 row 88.
    const std::uint8_t* s =
        buffer.row(buffer.height() - 1 - (stored.region.y + r)) + stored.region.x * (bgra ? 4 : 1);
    if (count == 3 && bgra) {
        bgraToPlanes(s, width, d[0], d[1], d[2]);
    } else if (bgra) {
        bgraRedToPlane(s, width, d[0]);
    } else {
        // One stored channel serves as red, green and blue alike.
        for (int c = 0; c < count; ++c)
            grayToPlane(s, width, d[c]);
    }
}

Image planeKernelImage(const PlaneKernel& kernel, const Rect& extent,
                       std::vector<std::pair<Image, PlaneKernel::Input>> inputs,
                       std::vector<float> numbers) {
    // Both lists keep the order of inputs, since kinds_[i] describes inputs()[i]. Each empty image
    // gets a node of its own, so two of them do not count as the same input.
    std::vector<ImageNode::Ptr> nodes;
    std::vector<PlaneKernel::Input> kinds;
    for (auto& [image, kind] : inputs) {
        // The empty image reads 0 everywhere, like any picture outside its extent.
        nodes.push_back(image.node() ? image.node()
                                     : Image::constant(Color::clear()).cropped(Rect{}).node());
        kinds.push_back(kind);
    }
    return Image(std::make_shared<PlaneKernelNode>(kernel, extent, std::move(nodes),
                                                   std::move(kinds), std::move(numbers)));
}

}  // namespace tavorix
