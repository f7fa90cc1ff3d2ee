/*
 * Splits a region or an index range into pieces and runs a callback on them in parallel through
 * TBB, returning when all are done. Pieces may run at the same time and in any order, so a body
 * must not write what another piece reads or writes. Each task opens a scratch scope and sets the
 * denormal mode on its own thread; bands get theirs by going through forEachRange().
 */
#include "imaging/kernels/TileLoops.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <xmmintrin.h>

#include <algorithm>

#include "imaging/memory/ScratchArena.h"

namespace tavorix {

namespace {

// Tiny values (tails of recursive filters) would otherwise cost a hundred cycles each.
class FlushDenormals {
public:
    // 0x8000 flushes denormal results to zero and 0x0040 reads denormal inputs as zero. The
    // register belongs to the thread, so this is set inside each task, and restored afterwards so
    // that pool threads don't keep it.
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(saved_); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    const unsigned saved_;
};

constexpr int tileWidth = 256;
constexpr int tileHeight = 32;
// Rows of a band: whole rows stream through the memory prefetchers; tall enough that the rows
// a band shares with its neighbours (resampling reads one beyond) cost little.
constexpr int band = 64;

}  // namespace

void TileLoops::forEachTile(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body) {
    if (region.isEmpty())
        return;
    // Rounds up: a width of 600 gives 3 columns, the last one 600 − 512 = 88 wide.
    const int columns = (region.width + tileWidth - 1) / tileWidth;
    const int rows = (region.height + tileHeight - 1) / tileHeight;
    tbb::parallel_for(tbb::blocked_range<int>(0, columns * rows, 1),
                      [&](const tbb::blocked_range<int>& range) {
                          for (int t = range.begin(); t != range.end(); ++t) {
                              ScratchArena::Scope scope;
                              const FlushDenormals flush;
                              const int cx = t % columns;
                              // Tile numbers start from the row with the largest y, which is also
                              // the one that may be short.
                              const int cy = rows - 1 - t / columns;
                              const int x = region.x + cx * tileWidth;
                              const int y = region.y + cy * tileHeight;
                              body({x, y, std::min(tileWidth, region.maxX() - x),
                                    std::min(tileHeight, region.maxY() - y)});
                          }
                      });
}

void TileLoops::forEachBand(const PixelRect& region,
                            const std::function<void(const PixelRect&)>& body) {
    forEachRange(0, (region.height + band - 1) / band, 1, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            // One range can hold several bands, so each opens its own scope within the range's.
            ScratchArena::Scope scope;
            // Bands are cut from maxY down, leaving the short one at region.y: a height of 150
            // gives 64, 64 and 22.
            const int top = region.maxY() - b * band;
            const int y = std::max(region.y, top - band);
            body({region.x, y, region.width, top - y});
        }
    });
}

void TileLoops::forEachRange(int begin, int end, int grain,
                             const std::function<void(int, int)>& body) {
    if (end <= begin)
        return;
    // TBB requires a grain of at least 1. The body receives whole subranges and must loop over
    // them itself.
    tbb::parallel_for(tbb::blocked_range<int>(begin, end, std::max(1, grain)),
                      [&](const tbb::blocked_range<int>& range) {
                          ScratchArena::Scope scope;
                          const FlushDenormals flush;
                          body(range.begin(), range.end());
                      });
}

}  // namespace tavorix
