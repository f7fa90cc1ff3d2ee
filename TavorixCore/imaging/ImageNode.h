#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/PixelBuffer.h"
#include "imaging/PixelRect.h"
#include "imaging/Plane.h"
#include "imaging/Rect.h"
#include "imaging/RowSource.h"
#include "imaging/Tile.h"

namespace tavorix {

class Evaluator;

// One operation of an image recipe. Nodes are immutable and shared between recipes and
// threads; everything a render needs to remember lives in its Evaluator.
class ImageNode {
public:
    using Ptr = std::shared_ptr<const ImageNode>;

    // What the node computes.
    enum class Operation {
        pixelBuffer,
        bitmap,
        constant,
        linearGradient,
        transform,
        translate,
        areaScale,
        crop,
        clamp,
        affineTile,
        blend,
        redMaskBlend,
        dissolve,
        colorMatrix,
        colorClamp,
        gaussian,
        morphologyMaximum,
        motionBlur,
        kernel,
        planeKernel,
        rowPass,
    };
    // How a render treats the node.
    enum class Evaluation {
        // Computed tile by tile, fused into its consumer's tiles unless shared.
        tiled,
        // Computed once per render over its whole region (it runs its own passes, e.g. a
        // separable blur); its inputs are materialised.
        whole,
    };
    // What the node costs to compute again rather than to keep.
    enum class Cost {
        // Reads stored pixels or computes a value in a few operations: recomputed by each
        // consumer rather than kept.
        cheap,
        // Kept once per render when several consumers need it.
        normal,
    };
    // What the planner knows of a node, fixed when it is made.
    struct Facts {
        Evaluation evaluation = Evaluation::tiled;
        Cost cost = Cost::normal;
        // Every input must be kept whole for this node (it samples them anywhere).
        bool needsWholeInputs = false;
        // The node reads every pixel of its inputs for several of its own (it enlarges them):
        // inputs that are not cheap are then computed once and kept.
        bool rereadsInputs = false;
        // For a node that repeats the edge pixels of a rectangle outward forever: that
        // rectangle (else empty).
        PixelRect repeatedEdges;

        // Computed once per render over its whole region, from inputs kept whole.
        static Facts whole() { return {Evaluation::whole, Cost::normal, true, false, {}}; }
        static Facts cheap() { return {Evaluation::tiled, Cost::cheap, false, false, {}}; }
    };

    ImageNode(Operation operation, Rect extent, std::vector<Ptr> inputs, Facts facts)
        : operation_(operation),
          extent_(extent),
          inputs_(std::move(inputs)),
          facts_(std::move(facts)) {}
    ImageNode(Operation operation, Rect extent, std::vector<Ptr> inputs)
        : ImageNode(operation, extent, std::move(inputs), Facts()) {}
    virtual ~ImageNode() = default;

    Operation operation() const { return operation_; }
    const Rect& extent() const { return extent_; }
    const std::vector<Ptr>& inputs() const { return inputs_; }
    const Facts& facts() const { return facts_; }
    Evaluation evaluation() const { return facts_.evaluation; }
    Cost cost() const { return facts_.cost; }
    bool needsWholeInputs() const { return facts_.needsWholeInputs; }
    bool rereadsInputs() const { return facts_.rereadsInputs; }
    const PixelRect* repeatedEdges() const {
        return facts_.repeatedEdges.isEmpty() ? nullptr : &facts_.repeatedEdges;
    }

    // The pixels of input `index` that computing `region` of this node reads.
    virtual PixelRect inputRegion(std::size_t index, const PixelRect& region) const = 0;

    // Computes `region` (inside the pixels of the extent). With a destination (a view of
    // exactly `region`) the result is written there and the destination is returned; without,
    // the node returns a tile of its own making (scratch memory or a view of an input).
    virtual Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                          const Tile* destination) const = 0;

    // The red channel alone over `region`, as evaluate gives it (the default computes all four
    // channels and keeps the red); nodes that masks pass through do less.
    virtual Plane evaluateRed(const PixelRect& region, const Evaluator& evaluator,
                              const Plane* destination) const;

    // The rows of `region` (inside the pixels of the extent) one at a time, `channels` (4 or
    // 1) floats a pixel, for a node that makes them without a tile of the whole region; none
    // otherwise (the evaluator then computes a tile).
    virtual RowSource::Ptr rows(const PixelRect& region, int channels,
                                const Evaluator& evaluator) const {
        (void)region;
        (void)channels;
        (void)evaluator;
        return nullptr;
    }

    // For a node computed whole that can write its pixels straight as 8-bit BGRA, skipping the
    // float pixels of its own: evaluateBgra writes `region` (inside its extent's pixels) into
    // rows of bytesPerRow bytes, the top row at `top`, reading its inputs through an evaluator
    // that has materialised all but this node.
    virtual bool writesBgra() const { return false; }
    virtual void evaluateBgra(const PixelRect& region, const Evaluator& evaluator,
                              std::uint8_t* top, std::size_t bytesPerRow) const {
        (void)region;
        (void)evaluator;
        (void)top;
        (void)bytesPerRow;
    }

    // Where the node's pixels over `region` are exactly those of a stored 8-bit buffer, that
    // buffer and the region in the buffer's own (y-up) pixel grid.
    struct StoredPixels {
        PixelBuffer buffer;
        PixelRect region;
    };
    virtual bool storedPixels(const PixelRect& region, StoredPixels& out) const {
        (void)region;
        (void)out;
        return false;
    }

private:
    const Operation operation_;
    const Rect extent_;
    const std::vector<Ptr> inputs_;
    const Facts facts_;
};

}  // namespace tavorix
