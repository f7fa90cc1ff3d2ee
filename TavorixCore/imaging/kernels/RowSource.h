#pragma once

#include <cstdint>
#include <memory>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/Plane.h"
#include "imaging/memory/Tile.h"
#include "imaging/values/PixelRect.h"

namespace tavorix {

// The rows of a node over one region, computed one row at a time into memory that stays in the
// cache, so that a chain of per-pixel operations runs without a tile for every step. A row
// holds `channels` floats a pixel: 4 (premultiplied RGBA) or 1 (the red alone).
// Made and used within one scratch scope on one thread; a source takes all its memory when it
// is made, so that it may be read inside narrower scopes.
class RowSource {
public:
    using Ptr = std::unique_ptr<RowSource>;

    virtual ~RowSource() = default;

    // Row y (absolute) of the region, region.width pixels; valid until the next call. Rows may
    // be asked for in any order; neighbouring rows one after the other are the fast one.
    virtual const float* row(int y) = 0;
    // Row y written into out (region.width pixels).
    virtual void rowInto(int y, float* out);
    // Row y (four channels) converted to BGRA bytes.
    virtual void rowBgra(int y, std::uint8_t* out);

    // Row y (four channels) summed over runs of k pixels: out pixel i = w · Σ of the row's
    // pixels offset + i·k … offset + i·k + k − 1, for `pixels` runs.
    virtual void rowBoxSums(int y, int offset, int k, float w, int pixels, float* out);

    // What fused kernels read instead of a float row. Each is valid until the next call.
    // Row y as the mix a·wa + b·wb of two float rows (any row is itself with weights 1 and 0).
    using Mix = RowMix;
    virtual Mix mix(int y);
    // Row y as stored BGRA bytes (four channels), or null where it is not stored.
    virtual const std::uint8_t* storedBgra(int y) {
        (void)y;
        return nullptr;
    }
    // The colour (channels floats) of a source that is one colour everywhere, else null.
    virtual const float* uniformColor() const { return nullptr; }

    // The rows of a tile or a plane that is already there (over its whole rectangle).
    static Ptr ofTile(const Tile& tile, int channels);
    static Ptr ofPlane(const Plane& plane);
    // The rows of `inner` (inside region) with transparent pixels around them.
    static Ptr padded(Ptr inner, const PixelRect& innerRect, const PixelRect& region, int channels);
    // A single colour over region.
    static Ptr uniform(const float rgba[4], const PixelRect& region, int channels);

    // The rows of region (four channels) written into a tile: the destination when given, else
    // new scratch.
    Tile written(const PixelRect& region, const Tile* destination);

protected:
    RowSource(const PixelRect& region, int channels) : region_(region), channels_(channels) {}
    const PixelRect& region() const { return region_; }
    int channels() const { return channels_; }
    int floats() const { return region_.width * channels_; }

private:
    const PixelRect region_;
    const int channels_;
};

}  // namespace tavorix
