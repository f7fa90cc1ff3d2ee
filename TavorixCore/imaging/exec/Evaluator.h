#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/kernels/RowSource.h"
#include "imaging/memory/RenderScratch.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/StoredPixels.h"
#include "imaging/memory/Tile.h"
#include "imaging/plan/Plan.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// Carries out one render's Plan: the kept nodes are materialised once, inputs first, each split
// into tiles across all cores; every other node is computed inside its consumer's tiles or
// streamed row by row into its consumer's rows, in scratch memory.
// Thread safety: after `materialise`, `fetch`, `fetchInto`, `fetchRed` and `rows` may be called
// from any number of threads.
class Evaluator {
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

    // The node's pixels over `region`, transparent outside its extent: a view of its
    // materialised pixels or a tile computed now in the calling thread's scratch arena (valid
    // until the enclosing ScratchArena::Scope ends).
    Tile fetch(const ImageNode& node, const PixelRect& region) const;
    Tile input(const ImageNode& node, std::size_t index, const PixelRect& region) const {
        return fetch(*node.inputs()[index], region);
    }
    // The same written into destination (a view of exactly region), without a tile between
    // where the node can compute straight into it.
    void fetchInto(const ImageNode& node, const PixelRect& region, const Tile& destination) const;
    void inputInto(const ImageNode& node, std::size_t index, const PixelRect& region,
                   const Tile& destination) const {
        fetchInto(*node.inputs()[index], region, destination);
    }
    // The red channel alone, likewise.
    Plane fetchRed(const ImageNode& node, const PixelRect& region) const;
    Plane inputRed(const ImageNode& node, std::size_t index, const PixelRect& region) const {
        return fetchRed(*node.inputs()[index], region);
    }

    // The node's rows over `region`, transparent outside its extent, `channels` (4 or 1) floats
    // a pixel: streamed through the rows form the plan gives it, else from a tile.
    RowSource::Ptr rows(const ImageNode& node, const PixelRect& region, int channels) const;
    RowSource::Ptr inputRows(const ImageNode& node, std::size_t index, const PixelRect& region,
                             int channels) const {
        return rows(*node.inputs()[index], region, channels);
    }

    // Where the node's pixels over region are exactly stored 8-bit pixels (under the plan's
    // rules): those.
    bool storedPixels(const ImageNode& node, const PixelRect& region, StoredPixels& out) const {
        return plan_.rules().storedPixels(node, region, out);
    }

    const Plan& plan() const { return plan_; }

    // What the code of this render keeps beside its pixels: each thread's state and the
    // objects its row sources share.
    const RenderScratch& scratch() const { return scratch_; }

    // The tile a node writes into: the destination when given, else new scratch.
    static Tile output(const PixelRect& region, const Tile* destination);
    static Tile allocate(const PixelRect& region);
    static Plane output(const PixelRect& region, const Plane* destination);
    static Plane allocatePlane(const PixelRect& region);

    // Runs body over tiles of region in parallel, each inside its own scratch scope, from the
    // top of the region down (the way stored buffers lie in memory).
    static void forEachTile(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body);
    // The same over bands of whole rows (for work that streams rows), from the top down.
    static void forEachBand(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body);
    // Runs body over [begin, end) in parallel chunks of at least `grain` (each inside its own
    // scratch scope).
    static void forEachRange(int begin, int end, int grain,
                             const std::function<void(int, int)>& body);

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
