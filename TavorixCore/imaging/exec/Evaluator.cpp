#include "imaging/exec/Evaluator.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "base/Mutex.h"
#include "imaging/memory/ScratchArena.h"

namespace tavorix {

namespace {

// Tiny values (tails of recursive filters) would otherwise cost a hundred cycles each.
class FlushDenormals {
public:
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(saved_); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    const unsigned saved_;
};

// The blocks of materialised pixels not in use, kept for the next render; at most
// `keptBlocks` of them (a frame's chain of whole-image nodes needs two or three at once).
struct FreeBlocks {
    static constexpr std::size_t keptBlocks = 6;
    Mutex lock;
    std::vector<std::pair<float*, std::size_t>> blocks TAVORIX_GUARDED_BY(lock);
};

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
    const std::size_t bytes = (floats * sizeof(float) + 63) & ~std::size_t(63);
    auto* memory = static_cast<float*>(std::aligned_alloc(64, bytes));
    if (memory == nullptr)
        throw std::bad_alloc();
    capacity = bytes / sizeof(float);
    return memory;
}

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

constexpr int tileWidth = 256;
constexpr int tileHeight = 32;
// Rows of a band: whole rows stream through the memory prefetchers; tall enough that the rows
// a band shares with its neighbours (resampling reads one beyond) cost little.
constexpr int band = 64;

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

void Evaluator::materialiseInputs() {
    materialiseAll(states_.size() - 1);
}

void Evaluator::materialiseAll(std::size_t count) {
    const std::vector<Plan::Node>& nodes = plan_.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        states_[i].pending = nodes[i].consumers;
    for (std::size_t i = 0; i < count; ++i) {
        if (!nodes[i].kept)
            continue;
        if (!nodes[i].region.isEmpty())
            compute(i);
        // A materialised node never reads its inputs again.
        for (const auto& input : nodes[i].node->inputs())
            consumed(plan_.indexOf(*input));
    }
}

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
    if (node.evaluation() == ImageNode::Evaluation::whole) {
        ScratchArena::Scope scope;
        const Tile destination = state.pixels.sub(inner);
        computeTile(planned, inner, &destination);
        return;
    }
    const Tile pixels = state.pixels;
    forEachTile(inner, [&](const PixelRect& tile) {
        const Tile destination = pixels.sub(tile);
        computeTile(planned, tile, &destination);
    });
}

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
    const Plane out = output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y) {
        const float* s = pixels.row(y);
        float* d = out.row(y);
        for (int i = 0; i < region.width; ++i)
            d[i] = s[i * 4];
    }
    return out;
}

Tile Evaluator::fetch(const ImageNode& node, const PixelRect& region) const {
    const std::size_t index = plan_.indexOf(node);
    const NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    if (planned.kept) {
        if (state.pixels.rect.contains(region))
            return state.pixels.sub(region);
        const Tile tile = allocate(region);
        tile.clear();
        tile.copyFrom(state.pixels);
        return tile;
    }
    const PixelRect inner = region.intersected(pixelsOf(node));
    if (inner == region)
        return computeTile(planned, region, nullptr);
    const Tile tile = allocate(region);
    clearOutside(tile, inner);
    if (!inner.isEmpty()) {
        const Tile destination = tile.sub(inner);
        computeTile(planned, inner, &destination);
    }
    return tile;
}

void Evaluator::fetchInto(const ImageNode& node, const PixelRect& region,
                          const Tile& destination) const {
    const Plan::Node& planned = plan_.of(node);
    if (!planned.kept && pixelsOf(node).contains(region)) {
        computeTile(planned, region, &destination);
        return;
    }
    destination.copyFrom(fetch(node, region));
}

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

Plane Evaluator::fetchRed(const ImageNode& node, const PixelRect& region) const {
    const std::size_t index = plan_.indexOf(node);
    const NodeState& state = states_[index];
    const Plan::Node& planned = plan_.nodes()[index];
    if (planned.kept) {
        const Plane plane = allocatePlane(region);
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
    const Plane plane = allocatePlane(region);
    plane.clear();
    if (!inner.isEmpty()) {
        const Plane destination = plane.sub(inner);
        computeRed(planned, inner, &destination);
    }
    return plane;
}

Plane Evaluator::output(const PixelRect& region, const Plane* destination) {
    return destination != nullptr ? *destination : allocatePlane(region);
}

Plane Evaluator::allocatePlane(const PixelRect& region) {
    const std::size_t floats = std::size_t(region.width) * std::size_t(region.height);
    return Plane{region, ScratchArena::local().allocate(floats), std::ptrdiff_t(region.width)};
}

Tile Evaluator::output(const PixelRect& region, const Tile* destination) {
    return destination != nullptr ? *destination : allocate(region);
}

Tile Evaluator::allocate(const PixelRect& region) {
    const std::size_t floats = std::size_t(region.width) * std::size_t(region.height) * 4;
    return Tile{region, ScratchArena::local().allocate(floats), std::ptrdiff_t(region.width) * 4};
}

void Evaluator::forEachTile(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body) {
    if (region.isEmpty())
        return;
    const int columns = (region.width + tileWidth - 1) / tileWidth;
    const int rows = (region.height + tileHeight - 1) / tileHeight;
    tbb::parallel_for(tbb::blocked_range<int>(0, columns * rows, 1),
                      [&](const tbb::blocked_range<int>& range) {
                          for (int t = range.begin(); t != range.end(); ++t) {
                              ScratchArena::Scope scope;
                              const FlushDenormals flush;
                              const int cx = t % columns;
                              const int cy = rows - 1 - t / columns;
                              const int x = region.x + cx * tileWidth;
                              const int y = region.y + cy * tileHeight;
                              body({x, y, std::min(tileWidth, region.maxX() - x),
                                    std::min(tileHeight, region.maxY() - y)});
                          }
                      });
}

void Evaluator::forEachBand(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body) {
    forEachRange(0, (region.height + band - 1) / band, 1, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            ScratchArena::Scope scope;
            const int top = region.maxY() - b * band;
            const int y = std::max(region.y, top - band);
            body({region.x, y, region.width, top - y});
        }
    });
}

void Evaluator::forEachRange(int begin, int end, int grain,
                             const std::function<void(int, int)>& body) {
    if (end <= begin)
        return;
    tbb::parallel_for(tbb::blocked_range<int>(begin, end, std::max(1, grain)),
                      [&](const tbb::blocked_range<int>& range) {
                          ScratchArena::Scope scope;
                          const FlushDenormals flush;
                          body(range.begin(), range.end());
                      });
}

}  // namespace tavorix
