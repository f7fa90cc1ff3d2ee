/*
 * Serves image rows on demand from a tile, a plane, a single colour, or another source set inside
 * a transparent margin. The factories build the private source classes, which take their buffers
 * from the local scratch arena in their constructors rather than per row. The base class derives
 * the copied, BGRA, box-summed and mixed forms from row(), so a new source has to supply only that
 * one. written() drives the whole chain, pulling each row through rowInto() into a tile.
 */
#include "imaging/kernels/RowSource.h"

#include <cstring>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"

namespace tavorix {

namespace {

class TileRows final : public RowSource {
public:
    TileRows(const Tile& tile, int channels)
        : RowSource(tile.rect, channels),
          tile_(tile),
          red_(channels == 1 ? ScratchArena::local().allocate(std::size_t(tile.rect.width))
                             : nullptr) {}

    const float* row(int y) override {
        const float* s = tile_.row(y);
        // Four channels need no copy: the caller gets a pointer straight into the tile's own row.
        if (red_ == nullptr)
            return s;
        // Red is the first of each pixel's four floats, so pixel 3 comes from s[12]. The next call
        // overwrites this buffer.
        for (int i = 0; i < region().width; ++i)
            red_[i] = s[i * 4];
        return red_;
    }

private:
    const Tile tile_;
    float* const red_;
};

class PlaneRows final : public RowSource {
public:
    explicit PlaneRows(const Plane& plane) : RowSource(plane.rect, 1), plane_(plane) {}

    const float* row(int y) override { return plane_.row(y); }

private:
    const Plane plane_;
};

class UniformRows final : public RowSource {
public:
    UniformRows(const float rgba[4], const PixelRect& region, int channels)
        : RowSource(region, channels),
          buffer_(ScratchArena::local().allocate(std::size_t(floats()))) {
        for (int i = 0; i < region.width; ++i) {
            for (int c = 0; c < channels; ++c)
                buffer_[i * channels + c] = rgba[c];
        }
    }

    const float* row(int) override { return buffer_; }
    // The buffer starts with the colour's own channels, so its first pixel doubles as the colour.
    const float* uniformColor() const override { return buffer_; }

private:
    float* const buffer_;
};

class PaddedRows final : public RowSource {
public:
    // innerRect must lie within region and match the rectangle inner was made for, because row()
    // writes inner's full row width at an offset taken from innerRect. Clear rows need their own
    // buffer, since row_ still holds the pixels of the last inner row.
    PaddedRows(Ptr inner, const PixelRect& innerRect, const PixelRect& region, int channels)
        : RowSource(region, channels),
          inner_(std::move(inner)),
          innerRect_(innerRect),
          clear_(ScratchArena::local().allocate(std::size_t(floats()))),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {
        std::memset(clear_, 0, sizeof(float) * std::size_t(floats()));
        std::memset(row_, 0, sizeof(float) * std::size_t(floats()));
    }

    const float* row(int y) override {
        if (y < innerRect_.y || y >= innerRect_.maxY())
            return clear_;
        // Only the inner part is ever written: the margins stay transparent.
        inner_->rowInto(y, row_ + std::size_t(innerRect_.x - region().x) * channels());
        return row_;
    }

private:
    const Ptr inner_;
    const PixelRect innerRect_;
    float* const clear_;
    float* const row_;
};

}  // namespace

void RowSource::rowInto(int y, float* out) {
    std::memcpy(out, row(y), sizeof(float) * std::size_t(floats()));
}

void RowSource::rowBgra(int y, std::uint8_t* out) {
    RowKernels::best().floatToBgra(row(y), region_.width, out);
}

void RowSource::rowBoxSums(int y, int offset, int k, float w, int pixels, float* out) {
    // The offset counts pixels of four floats, so offset 3 starts 12 floats in.
    RowKernels::best().boxSum(row(y) + std::ptrdiff_t(offset) * 4, pixels, k, w, out);
}

RowSource::Mix RowSource::mix(int y) {
    const float* r = row(y);
    // Both pointers name the same readable row, so a kernel may load b even though its weight is
    // 0.
    return {r, 1, r, 0};
}

RowSource::Ptr RowSource::ofTile(const Tile& tile, int channels) {
    return std::make_unique<TileRows>(tile, channels);
}

RowSource::Ptr RowSource::ofPlane(const Plane& plane) {
    return std::make_unique<PlaneRows>(plane);
}

RowSource::Ptr RowSource::padded(Ptr inner, const PixelRect& innerRect, const PixelRect& region,
                                 int channels) {
    return std::make_unique<PaddedRows>(std::move(inner), innerRect, region, channels);
}

RowSource::Ptr RowSource::uniform(const float rgba[4], const PixelRect& region, int channels) {
    return std::make_unique<UniformRows>(rgba, region, channels);
}

// rowInto() copies the source's own row width, so region must be as wide as the region the source
// was made for, and its rows must lie within it.
Tile RowSource::written(const PixelRect& region, const Tile* destination) {
    const Tile out = ScratchPixels::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y)
        rowInto(y, out.row(y));
    return out;
}

}  // namespace tavorix
