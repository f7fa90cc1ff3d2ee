#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/RenderScratch.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/StoredPixels.h"
#include "imaging/memory/Tile.h"
#include "imaging/plan/Plan.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// Carries out one render's Plan: the kept nodes are materialised once, inputs first, each split
// into tiles across all cores; every other node is computed inside its consumer's tiles or
// streamed row by row into its consumer's rows, in scratch memory.
// Thread safety: after `materialise`, `fetch`, `fetchInto`, `fetchRed` and `rows` may be called
// from any number of threads.
class Evaluator final : public NodeReader {
public:
    // Made, materialised and destroyed on one thread.
    explicit Evaluator(Plan plan);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Computes the materialised nodes. Call once, before fetching.
    void materialise();
    // The same but for the root, which writes its pixels itself (RewriteRule::bgra).
    void materialiseInputs();

    // The node's pixels as the plan computes them (NodeReader): a view of its materialised
    // pixels, else computed now in its planned forms.
    Tile fetch(const ImageNode& node, const PixelRect& region) const final;
    // Without a tile between where the node can compute straight into destination.
    void fetchInto(const ImageNode& node, const PixelRect& region,
                   const Tile& destination) const final;
    Plane fetchRed(const ImageNode& node, const PixelRect& region) const final;
    // Streamed through the rows form the plan gives the node, else from a tile.
    RowSource::Ptr rows(const ImageNode& node, const PixelRect& region, int channels) const final;
    // Under the plan's rules.
    bool storedPixels(const ImageNode& node, const PixelRect& region,
                      StoredPixels& out) const final {
        return plan_.rules().storedPixels(node, region, out);
    }
    const RenderScratch& scratch() const final { return scratch_; }

    const Plan& plan() const { return plan_; }

private:
    // What the render holds of a node of the plan (at the same index).
    struct NodeState {
        int pending = 0;  // consumers not yet materialised
        Tile pixels;
        float* memory = nullptr;   // of the pixels, from the shared pool
        std::size_t capacity = 0;  // floats
    };

    // Materialises the first `count` nodes (inputs first) that are to be.
    void materialiseAll(std::size_t count);
    void compute(std::size_t index);
    // Region of a node that is not kept (inside its extent's pixels), in its planned forms.
    Tile computeTile(const Plan::Node& planned, const PixelRect& region,
                     const Tile* destination) const;
    Plane computeRed(const Plan::Node& planned, const PixelRect& region,
                     const Plane* destination) const;
    // One consumer of the node will not read it again.
    void consumed(std::size_t index);
    static void release(NodeState& state);

    // Materialised pixels come from a pool shared by all renders (so that the same memory
    // serves render after render) and go back to it when their node's last consumer has been
    // materialised, or when the evaluator goes. The scratch arena serves everything else.
    ScratchArena::Scope scope_;
    const Plan plan_;
    std::vector<NodeState> states_;  // as plan_.nodes()
    RenderScratch scratch_;
};

}  // namespace tavorix
