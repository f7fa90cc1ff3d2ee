#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/memory/Tile.h"
#include "imaging/values/PixelRect.h"
#include "imaging/values/Rect.h"

namespace tavorix {

class NodeReader;

// One operation of an image recipe: what it computes, its inputs, its extent and the facts its
// planning needs, with one plain reference evaluation. How a render runs it (kept, streamed,
// fused, in which form) the Planner decides, with the rewrite rules of its table. Nodes are
// immutable and shared between recipes and threads; everything a render needs to remember
// lives in its Evaluator.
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
        planeKernel,
        rowPass,
        // A named fragment of a higher layer (FragmentNode).
        fragment,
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
        // Tiled, as costly as `input` (a node that only moves or cuts its input's pixels).
        static Facts asCostlyAs(const ImageNode& input) {
            return {Evaluation::tiled, input.cost(), false, false, {}};
        }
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

    // The reference evaluation: computes `region` (inside the pixels of the extent), reading the
    // inputs through the render's reader (its evaluator). With a destination (a view of exactly
    // `region`) the result is written there and the destination is returned; without, the node
    // returns a tile of its own making (scratch memory or a view of an input).
    virtual Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                          const Tile* destination) const = 0;

private:
    const Operation operation_;
    const Rect extent_;
    const std::vector<Ptr> inputs_;
    const Facts facts_;
};

}  // namespace tavorix
