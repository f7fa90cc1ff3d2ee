#include "imaging/kernels/Resampling.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"

namespace tavorix {

namespace {

// For each output pixel along one axis: the two source pixels (as offsets into the source
// view, always inside it) and their weights (zero for a pixel outside the view).
struct Taps {
    int* first;
    int* second;
    float* w0;
    float* w1;
    int count;

    Taps(int begin, int count, double s, double t, int lo, int size) : count(count) {
        ScratchArena& arena = ScratchArena::local();
        first = reinterpret_cast<int*>(arena.allocate(std::size_t(count)));
        second = reinterpret_cast<int*>(arena.allocate(std::size_t(count)));
        w0 = arena.allocate(std::size_t(count));
        w1 = arena.allocate(std::size_t(count));
        double u = s * (begin + 0.5) + t - 0.5 - lo;
        for (int k = 0; k < count; ++k, u += s) {
            const double f = std::floor(u);
            const float w = float(u - f);
            const int a = int(std::clamp(f, -2.0, double(size) + 1));
            first[k] = std::clamp(a, 0, size - 1);
            second[k] = std::clamp(a + 1, 0, size - 1);
            w0[k] = a >= 0 && a < size ? 1 - w : 0;
            w1[k] = a + 1 >= 0 && a + 1 < size ? w : 0;
        }
    }
    // The weights four times over each, for four channels.
    struct Spread {
        float* w0;
        float* w1;
    };
    Spread spread() const {
        ScratchArena& arena = ScratchArena::local();
        const Spread out{arena.allocate(std::size_t(count) * 4),
                         arena.allocate(std::size_t(count) * 4)};
        for (int k = 0; k < count; ++k) {
            for (int c = 0; c < 4; ++c) {
                out.w0[k * 4 + c] = w0[k];
                out.w1[k * 4 + c] = w1[k];
            }
        }
        return out;
    }
    int lowest() const { return std::min(first[0], first[count - 1]); }
    int highest() const { return std::max(second[0], second[count - 1]); }
};

// A pair of bilinear weights in 1/16384, for the fixed-point kernels: a zero weight stays zero,
// and a pair of two pixels inside the source (which sums to one) still sums to one exactly.
void fixedWeights(float w0, float w1, std::int16_t* out) {
    constexpr int one = 16384;
    const int b = int(std::lround(w1 * one));
    const int a = w0 == 0 ? 0 : w1 == 0 ? int(std::lround(w0 * one)) : one - b;
    out[0] = std::int16_t(a);
    out[1] = std::int16_t(b);
}

// Rows of the horizontal pass, made on first use.
template <int Channels>
class RowCache {
public:
    RowCache(int lowest, int highest, int width)
        : lowest_(lowest), width_(width), rows_(std::size_t(highest - lowest + 1), nullptr) {}

    template <typename Make>
    const float* get(int row, Make&& make) {
        float*& r = rows_[std::size_t(row - lowest_)];
        if (r == nullptr) {
            r = ScratchArena::local().allocate(std::size_t(width_) * Channels);
            make(row, r);
        }
        return r;
    }

private:
    const int lowest_;
    const int width_;
    std::vector<float*> rows_;
};

// The two input rows in use, each in a slot of its own.
template <typename T>
class KeptRows {
public:
    T*& slot(int s) { return rows_[s]; }

    // Row `index`: the one kept, or else made by `make` into the slot that does not hold row
    // `keep`.
    template <typename Make>
    const T* get(int index, int keep, Make&& make) {
        for (int s = 0; s < 2; ++s) {
            if (keys_[s] == index)
                return rows_[s];
        }
        const int s = keys_[0] == keep ? 1 : 0;
        make(rows_[s]);
        keys_[s] = index;
        return rows_[s];
    }

private:
    static constexpr int missing = -1;
    T* rows_[2] = {nullptr, nullptr};
    int keys_[2] = {missing, missing};
};

// Taps across a row for every row source of one render over the same columns, spread for four
// channels once.
struct AcrossTaps {
    // What they are made for: the resampling node (its owner), the columns and the channels.
    struct Key {
        const void* owner;
        int x, width, channels;
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    std::vector<int> first, second;
    std::vector<float> w0, w1;                 // for four channels, each weight four times over
    std::vector<std::int16_t> fixed0, fixed1;  // the same in fixed point, for four channels

    AcrossTaps(int begin, int count, double s, double t, int lo, int size, int channels) {
        ScratchArena::Scope scope;
        const Taps taps(begin, count, s, t, lo, size);
        first.assign(taps.first, taps.first + count);
        second.assign(taps.second, taps.second + count);
        const int c = channels;
        w0.resize(std::size_t(count * c));
        w1.resize(std::size_t(count * c));
        for (int k = 0; k < count * c; ++k) {
            w0[std::size_t(k)] = taps.w0[k / c];
            w1[std::size_t(k)] = taps.w1[k / c];
        }
        if (channels == 4) {
            fixed0.resize(std::size_t(count) * 4);
            fixed1.resize(std::size_t(count) * 4);
            for (int k = 0; k < count; ++k) {
                std::int16_t w[2];
                fixedWeights(taps.w0[k], taps.w1[k], w);
                for (int c = 0; c < 4; ++c) {
                    fixed0[std::size_t(k * 4 + c)] = w[0];
                    fixed1[std::size_t(k * 4 + c)] = w[1];
                }
            }
        }
        fourfold = count >= 4;
        for (int k = 0; k < count && fourfold; ++k) {
            const int r = k % 4;
            fourfold = first[std::size_t(k)] == first[0] + k / 4 + (r >= 2 ? 1 : 0) &&
                       second[std::size_t(k)] == first[std::size_t(k)] + 1 &&
                       taps.w0[k] == taps.w0[r] && taps.w1[k] == taps.w1[r];
        }
        for (int r = 0; r < 4 && fourfold; ++r) {
            phase0[r] = taps.w0[r];
            phase1[r] = taps.w1[r];
        }
    }

    // Enlarging exactly four times from pixel first[0] on, each output pixel between the same
    // two neighbours as the four-fold pattern has it: the weights of the four phases.
    bool fourfold = false;
    float phase0[4] = {}, phase1[4] = {};
};

// Rows of an axis-aligned bilinear map. Enlarging vertically, each input row serves several
// output rows: the input rows are resampled across once and the output rows mixed from them.
// Otherwise each output row first mixes its two input rows, then resamples the mix across.
// Either way the two input rows in use are kept. Enlarging a stored BGRA input (whose rows are all
// stored) into BGRA, the input rows are resampled across straight from their bytes and the output
// rows mixed from them in fixed point, with no float row between (where fromBytes allows it).
class ResampledRows final : public RowSource {
public:
    ResampledRows(RowSource::Ptr input, std::shared_ptr<const AcrossTaps> across,
                  const PixelRect& source, const PixelRect& region, int channels, double sy,
                  double ty, bool fromBytes)
        : RowSource(region, channels),
          input_(std::move(input)),
          sourceY_(source.y),
          sourceFloats_(source.width * channels),
          acrossFirst_(std::abs(sy) < 1),
          across_(std::move(across)),
          down_(region.y, region.height, sy, ty, source.y, source.height),
          kernels_(RowKernels::best()),
          fromBytes_(fromBytes && channels == 4 && acrossFirst_ &&
                     input_->storedBgra(source.y) != nullptr) {
        ScratchArena& arena = ScratchArena::local();
        const std::size_t slot = std::size_t(acrossFirst_ ? floats() : sourceFloats_);
        for (int s = 0; s < 2; ++s)
            cached_.slot(s) = arena.allocate(slot);
        if (fromBytes_) {
            // Sixteen bits a channel: half the floats of a row.
            for (int s = 0; s < 2; ++s) {
                fixedCached_.slot(s) =
                    reinterpret_cast<std::int16_t*>(arena.allocate(std::size_t(floats()) / 2));
            }
        }
        if (!acrossFirst_)
            mixed_ = arena.allocate(std::size_t(sourceFloats_));
        row_ = arena.allocate(std::size_t(floats()));
    }

    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    Mix mix(int y) override {
        if (!acrossFirst_)
            return RowSource::mix(y);
        const int k = y - region().y;
        const float* a = sourceRow(down_.first[k], down_.second[k]);
        const float* b = sourceRow(down_.second[k], down_.first[k]);
        return {a, down_.w0[k], b, down_.w1[k]};
    }

    void rowBgra(int y, std::uint8_t* out) override {
        if (channels() != 4 || !acrossFirst_) {
            RowSource::rowBgra(y, out);
            return;
        }
        if (fromBytes_) {
            const int k = y - region().y;
            std::int16_t w[2];
            fixedWeights(down_.w0[k], down_.w1[k], w);
            const std::int16_t* a = fixedRow(down_.first[k], down_.second[k]);
            const std::int16_t* b = fixedRow(down_.second[k], down_.first[k]);
            kernels_.mixFixedToBgra(a, w[0], b, w[1], region().width, out);
            return;
        }
        const Mix m = mix(y);
        kernels_.mixToBgra(m.a, m.wa, m.b, m.wb, region().width, out);
    }

    void rowInto(int y, float* out) override {
        const int k = y - region().y;
        const float* a = sourceRow(down_.first[k], down_.second[k]);
        const float* b = sourceRow(down_.second[k], down_.first[k]);
        if (acrossFirst_) {
            kernels_.mix(a, down_.w0[k], b, down_.w1[k], floats(), out);
            return;
        }
        kernels_.mix(a, down_.w0[k], b, down_.w1[k], sourceFloats_, mixed_);
        across(mixed_, out);
    }

private:
    void across(const float* s, float* out) const {
        if (channels() == 4 && across_->fourfold) {
            kernels_.enlarge4(s + std::ptrdiff_t(across_->first[0]) * 4, across_->phase0,
                              across_->phase1, region().width, out);
        } else if (channels() == 4) {
            kernels_.resample4(s, across_->first.data(), across_->second.data(), across_->w0.data(),
                               across_->w1.data(), region().width, out);
        } else {
            kernels_.resample1(s, sourceFloats_, across_->first.data(), across_->second.data(),
                               across_->w0.data(), across_->w1.data(), region().width, out);
        }
    }

    // Input row `index` (counted from the source's first row), resampled across when that comes
    // first, kept in a slot that does not hold row `keep`.
    const float* sourceRow(int index, int keep) {
        return cached_.get(index, keep, [&](float* out) {
            if (acrossFirst_)
                across(input_->row(sourceY_ + index), out);
            else
                input_->rowInto(sourceY_ + index, out);
        });
    }

    // sourceRow's counterpart for the fixed-point rows, in slots of their own.
    const std::int16_t* fixedRow(int index, int keep) {
        return fixedCached_.get(index, keep, [&](std::int16_t* out) {
            kernels_.resampleBgra(input_->storedBgra(sourceY_ + index), sourceFloats_ / 4,
                                  across_->first.data(), across_->second.data(),
                                  across_->fixed0.data(), across_->fixed1.data(), region().width,
                                  out);
        });
    }

    const RowSource::Ptr input_;
    const int sourceY_;
    const int sourceFloats_;
    const bool acrossFirst_;
    const std::shared_ptr<const AcrossTaps> across_;
    const Taps down_;
    const RowKernels& kernels_;
    const bool fromBytes_;
    KeptRows<float> cached_;
    KeptRows<std::int16_t> fixedCached_;
    float* mixed_ = nullptr;
    float* row_ = nullptr;
};

}  // namespace

RowSource::Ptr resampledRows(const std::function<RowSource::Ptr()>& input,
                             const RenderScratch& scratch, const void* owner,
                             const PixelRect& source, const PixelRect& region, int channels,
                             double sx, double tx, double sy, double ty, bool fromBytes) {
    if (source.isEmpty()) {
        const float clear[4] = {0, 0, 0, 0};
        return RowSource::uniform(clear, region, channels);
    }
    const AcrossTaps::Key key{owner, region.x, region.width, channels};
    auto across = scratch.shared<AcrossTaps>(key, [&] {
        return std::make_shared<const AcrossTaps>(region.x, region.width, sx, tx, source.x,
                                                  source.width, channels);
    });
    return std::make_unique<ResampledRows>(input(), std::move(across), source, region, channels, sy,
                                           ty, fromBytes);
}

void resampleSeparable(const Tile& source, const Tile& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps::Spread spread = across.spread();
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<4> cache(down.lowest(), down.highest(), r.width);
    const RowKernels& kernels = RowKernels::best();
    const auto horizontal = [&](int row, float* d) {
        kernels.resample4(source.row(source.rect.y + row), across.first, across.second, spread.w0,
                          spread.w1, r.width, d);
    };
    for (int k = 0; k < r.height; ++k) {
        const float* a = cache.get(down.first[k], horizontal);
        const float* b = cache.get(down.second[k], horizontal);
        kernels.mix(a, down.w0[k], b, down.w1[k], r.width * 4, out.row(r.y + k));
    }
}

void resampleSeparable(const Plane& source, const Plane& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<1> cache(down.lowest(), down.highest(), r.width);
    const RowKernels& kernels = RowKernels::best();
    const auto horizontal = [&](int row, float* d) {
        kernels.resample1(source.row(source.rect.y + row), source.rect.width, across.first,
                          across.second, across.w0, across.w1, r.width, d);
    };
    for (int k = 0; k < r.height; ++k) {
        const float* a = cache.get(down.first[k], horizontal);
        const float* b = cache.get(down.second[k], horizontal);
        kernels.mix(a, down.w0[k], b, down.w1[k], r.width, out.row(r.y + k));
    }
}

}  // namespace tavorix
