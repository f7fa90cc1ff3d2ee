/*
 * Computes the kept nodes of a plan into pooled blocks, in plan order, and serves all other nodes
 * on request by computing them when they are read. Each node has a count of consumers still to
 * come; when it reaches zero the block goes back to the pool for a later node or render. The
 * fetching methods share one pattern: use kept pixels if there are some, else compute the part
 * inside the node's extent and clear the rest. Materialising must come first, since fetching a
 * kept node reads its block without checking that it was filled.
 */
#include "imaging/exec/Evaluator.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "base/Mutex.h"
#include "imaging/kernels/TileLoops.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"

namespace tavorix {

namespace {

// The blocks of materialised pixels not in use, kept for the next render; at most
// `keptBlocks` of them (a frame's chain of whole-image nodes needs two or three at once).
struct FreeBlocks {
    static constexpr std::size_t keptBlocks = 6;
    Mutex lock;
    std::vector<std::pair<float*, std::size_t>> blocks TAVORIX_GUARDED_BY(lock);
};

// Allocated once and never deleted, so the pool outlives any evaluator that is destroyed during
// process exit.
FreeBlocks& freeBlocks() {
    static FreeBlocks* const blocks = new FreeBlocks;
    return *blocks;
}

// A 64-byte aligned block of at least `floats` floats; its size in `capacity`.
float* takeBlock(std::size_t floats, std::size_t& capacity) {
    FreeBlocks& free = freeBlocks();
    {
        const MutexLock lock(free.lock);
        auto best = free.blocks.end();
        // Takes the smallest block that is large enough, which leaves the larger ones for larger
        // requests.
        for (auto it = free.blocks.begin(); it != free.blocks.end(); ++it) {
            if (it->second >= floats && (best == free.blocks.end() || it->second < best->second))
                best = it;
        }
        if (best != free.blocks.end()) {
            float* memory = best->first;
            capacity = best->second;
            free.blocks.erase(best);
            return memory;
        }
    }
    // aligned_alloc wants a size that is a multiple of the alignment. 100 floats are 400 bytes,
    // rounded up to 448, and the capacity is recorded as 112 floats so that the spare room counts
    // when the block is reused.
    const std::size_t bytes = (floats * sizeof(float) + 63) & ~std::size_t(63);
    auto* memory = static_cast<float*>(std::aligned_alloc(64, bytes));
    if (memory == nullptr)
        throw std::bad_alloc();
    capacity = bytes / sizeof(float);
    return memory;
}

// The block joins the list before the limit is checked, so the one freed as the smallest may be
// the very block just given back.
void giveBlock(float* memory, std::size_t capacity) {
    FreeBlocks& free = freeBlocks();
    const MutexLock lock(free.lock);
    free.blocks.emplace_back(memory, capacity);
    if (free.blocks.size() > FreeBlocks::keptBlocks) {
        auto smallest =
            std::min_element(free.blocks.begin(), free.blocks.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        std::free(smallest->first);
        free.blocks.erase(smallest);
    }
}

PixelRect pixelsOf(const ImageNode& node) {
    return PixelRect::covering(node.extent());
}

// Clears the part of tile outside inner.
void clearOutside(const Tile& tile, const PixelRect& inner) {
    const PixelRect& r = tile.rect;
    if (inner.isEmpty()) {
        tile.clear();
        return;
    }
    // The strips before and after inner in y take the full width; the side strips below cover only
    // inner's height, so no pixel is cleared twice and inner itself is left alone.
    if (inner.y > r.y)
        tile.sub({r.x, r.y, r.width, inner.y - r.y}).clear();
    if (inner.maxY() < r.maxY()) {
        tile.sub({r.x, inner.maxY(), r.width, r.maxY() - inner.maxY()}).clear();
    }
    if (inner.x > r.x)
        tile.sub({r.x, inner.y, inner.x - r.x, inner.height}).clear();
    if (inner.maxX() < r.maxX()) {
        tile.sub({inner.maxX(), inner.y, r.maxX() - inner.maxX(), inner.height}).clear();
    }
}

}  // namespace

Evaluator::Evaluator(Plan plan) : plan_(std::move(plan)), states_(plan_.nodes().size()) {}

Evaluator::~Evaluator() {
    for (NodeState& state : states_)
        release(state);
}

// Null memory means that nothing is held, which makes a second call harmless. The view is reset
// with the pointer because the pool may hand the block to another render at once.
void Evaluator::release(NodeState& state) {
    if (state.memory == nullptr)
        return;
    giveBlock(state.memory, state.capacity);
    state.memory = nullptr;
    state.pixels = Tile{};
}

void Evaluator::materialise() {
    materialiseAll(states_.size());
}

// Leaves out the last node, the root. Its claim on its inputs is therefore not counted off, and
// their pixels stay held while the root reads them.
void Evaluator::materialiseInputs() {
    materialiseAll(states_.size() - 1);
}

void Evaluator::materialiseAll(std::size_t count) {
    const std::vector<Plan::Node>& nodes = plan_.nodes();
    // Counts are set for every node, even when fewer are computed, because consumed() can reach
    // any input.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        states_[i].pending = nodes[i].consumers;
    for (std::size_t i = 0; i < count; ++i) {
        // A node that is not kept is computed inside its consumers, so its inputs stay claimed
        // until consumed() passes through it.
        if (!nodes[i].kept)
            continue;
        if (!nodes[i].region.isEmpty())
            compute(i);
        // A materialised node never reads its inputs again.
        for (const auto& input : nodes[i].node->inputs())
            consumed(plan_.indexOf(*input));
    }
}

// Counts off one consumer; with two pending, the first call only lowers the count to one. When the
// last has gone, the claim passes on to the inputs of a node that is not kept. A kept node gave up
// its inputs in materialiseAll, and doing so here too would count them twice.
void Evaluator::consumed(std::size_t index) {
    NodeState& state = states_[index];
    if (--state.pending > 0)
        return;
    // No consumer will read it again: neither will it read its own inputs.
    release(state);
    const Plan::Node& planned = plan_.nodes()[index];
    if (!planned.kept) {
        for (const auto& input : planned.node->inputs())
            consumed(plan_.indexOf(*input));
    }
}

// A pooled block still holds old pixels, so everything outside the node's extent is cleared, and
// the rest must be fully written through the destination.
void Evaluator::compute(std::size_t index) {
    NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    const PixelRect& region = planned.region;
    const std::size_t floats = std::size_t(region.width) * std::size_t(region.height) * 4;
    state.memory = takeBlock(floats, state.capacity);
    state.pixels = Tile{region, state.memory, std::ptrdiff_t(region.width) * 4};
    const ImageNode& node = *planned.node;
    const PixelRect inner = region.intersected(pixelsOf(node));
    clearOutside(state.pixels, inner);
    if (inner.isEmpty())
        return;
    // A node evaluated as a whole runs once over all of inner, with a scratch scope of its own
    // that ends before the next node is computed.
    if (node.evaluation() == ImageNode::Evaluation::whole) {
        ScratchArena::Scope scope;
        const Tile destination = state.pixels.sub(inner);
        computeTile(planned, inner, &destination);
        return;
    }
    const Tile pixels = state.pixels;
    TileLoops::forEachTile(inner, [&](const PixelRect& tile) {
        const Tile destination = pixels.sub(tile);
        computeTile(planned, tile, &destination);
    });
}

// The form chosen by the plan goes before the node's own evaluate. Callers that pass a destination
// ignore the returned tile, so the pixels have to end up in the destination.
Tile Evaluator::computeTile(const Plan::Node& planned, const PixelRect& region,
                            const Tile* destination) const {
    if (planned.tile != nullptr)
        return planned.tile->tile(*planned.node, region, *this, destination);
    return planned.node->evaluate(region, *this, destination);
}

Plane Evaluator::computeRed(const Plan::Node& planned, const PixelRect& region,
                            const Plane* destination) const {
    if (planned.red != nullptr)
        return planned.red->red(*planned.node, region, *this, destination);
    // All four channels, the red kept.
    const Tile pixels = computeTile(planned, region, nullptr);
    const Plane out = ScratchPixels::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y) {
        const float* s = pixels.row(y);
        float* d = out.row(y);
        for (int i = 0; i < region.width; ++i)
            d[i] = s[i * 4];
    }
    return out;
}

// A kept node whose pixels cover the region is returned as a view without copying, valid only
// while the block is held. A region reaching past them gets a scratch tile, cleared before the
// copy so that the uncovered part is defined.
Tile Evaluator::fetch(const ImageNode& node, const PixelRect& region) const {
    const std::size_t index = plan_.indexOf(node);
    const NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    if (planned.kept) {
        if (state.pixels.rect.contains(region))
            return state.pixels.sub(region);
        const Tile tile = ScratchPixels::allocate(region);
        tile.clear();
        tile.copyFrom(state.pixels);
        return tile;
    }
    const PixelRect inner = region.intersected(pixelsOf(node));
    if (inner == region)
        return computeTile(planned, region, nullptr);
    const Tile tile = ScratchPixels::allocate(region);
    clearOutside(tile, inner);
    if (!inner.isEmpty()) {
        const Tile destination = tile.sub(inner);
        computeTile(planned, inner, &destination);
    }
    return tile;
}

// Computing straight into the destination needs a region wholly inside the extent, as computeTile
// clears nothing around it. Other cases go through fetch, which does the padding, and are copied.
void Evaluator::fetchInto(const ImageNode& node, const PixelRect& region,
                          const Tile& destination) const {
    const Plan::Node& planned = plan_.of(node);
    if (!planned.kept && pixelsOf(node).contains(region)) {
        computeTile(planned, region, &destination);
        return;
    }
    destination.copyFrom(fetch(node, region));
}

// Tries the cheapest source first. A kept node that does not cover the region, or a rows form that
// is missing or returns null, falls through to the fetches at the end, which handle padding
// themselves.
RowSource::Ptr Evaluator::rows(const ImageNode& node, const PixelRect& region, int channels) const {
    const std::size_t index = plan_.indexOf(node);
    const NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    if (planned.kept) {
        if (state.pixels.rect.contains(region))
            return RowSource::ofTile(state.pixels.sub(region), channels);
    } else if (pixelsOf(node).contains(region)) {
        if (planned.rows != nullptr) {
            if (RowSource::Ptr own = planned.rows->rows(*planned.node, region, channels, *this))
                return own;
        }
    } else {
        const PixelRect inner = region.intersected(pixelsOf(node));
        if (inner.isEmpty()) {
            const float clear[4] = {0, 0, 0, 0};
            return RowSource::uniform(clear, region, channels);
        }
        if (planned.rows != nullptr) {
            if (RowSource::Ptr own = planned.rows->rows(*planned.node, inner, channels, *this))
                return RowSource::padded(std::move(own), inner, region, channels);
        }
    }
    if (channels == 1)
        return RowSource::ofPlane(fetchRed(node, region));
    return RowSource::ofTile(fetch(node, region), 4);
}

// Kept pixels are interleaved RGBA, so the red is always copied out, every fourth float, even when
// the region is fully covered. If nothing overlaps, the loop is skipped and the cleared plane is
// returned.
Plane Evaluator::fetchRed(const ImageNode& node, const PixelRect& region) const {
    const std::size_t index = plan_.indexOf(node);
    const NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    if (planned.kept) {
        const Plane plane = ScratchPixels::allocatePlane(region);
        plane.clear();
        const PixelRect r = region.intersected(state.pixels.rect);
        for (int y = r.y; y < r.maxY(); ++y) {
            const float* s = state.pixels.at(r.x, y);
            float* d = plane.at(r.x, y);
            for (int i = 0; i < r.width; ++i)
                d[i] = s[i * 4];
        }
        return plane;
    }
    const PixelRect inner = region.intersected(pixelsOf(node));
    if (inner == region)
        return computeRed(planned, region, nullptr);
    const Plane plane = ScratchPixels::allocatePlane(region);
    plane.clear();
    if (!inner.isEmpty()) {
        const Plane destination = plane.sub(inner);
        computeRed(planned, inner, &destination);
    }
    return plane;
}

}  // namespace tavorix
