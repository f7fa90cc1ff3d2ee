#include "effects/vanish/BurnPass.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/vanish/BurnColour.h"
#include "imaging/memory/ScratchArena.h"

namespace tavorix {

namespace {

enum Input : std::size_t { person, room, order, mask, turbulence, glow, embers };

float bias(double from, double gain) {
    return float(-from * gain);
}

// The row of the turbulence at y, scrolled: y moved down by `scroll`, wrapped into the frame's
// rows; the rows below and above and the weight of the upper one.
struct ScrolledRow {
    int below, above;
    float weight;

    ScrolledRow(int y, double scroll, const PixelRect& frame) {
        const double v = (y + 0.5) - scroll - 0.5 - frame.y;
        const double whole = std::floor(v);
        weight = float(v - whole);
        const double r = std::fmod(whole, double(frame.height));
        below = int(r < 0 ? r + frame.height : r);
        if (below >= frame.height)
            below = 0;
        above = (below + 1) % frame.height;
        below += frame.y;
        above += frame.y;
    }
};

// The front's band, the order and the mask of rows of a pass, kept by each thread of a render
// from one run of rows to the next (RenderScratch): a run reads 92 rows of the run above it, and a
// thread is given the runs of a render one after another from the top. Row y lies at y modulo
// `capacity`.
struct BandRows {
    static constexpr int leastCapacity = 256;

    std::uint64_t pass = 0;  // the pass they belong to; 0: none
    int x = 0, width = 0;    // their columns
    int lo = 0, hi = 0;      // the rows held
    int capacity = 0;
    std::vector<float> edge, order, mask;
    bool busy = false;  // rows are being made (a run inside a run makes its own)

    // Marks the rows busy while a run is made from them.
    class Use {
    public:
        explicit Use(BandRows& rows) : rows_(rows) { rows_.busy = true; }
        ~Use() { rows_.busy = false; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        BandRows& rows_;
    };

    // Room for `rows` rows of `pass` over columns x … x + width − 1; what is held of another
    // pass or other columns is dropped.
    void hold(std::uint64_t owner, int left, int columns, int rows) {
        if (pass == owner && x == left && width == columns && capacity >= rows)
            return;
        pass = owner;
        x = left;
        width = columns;
        lo = hi = 0;
        capacity = std::max(leastCapacity, rows);
        for (std::vector<float>* v : {&edge, &order, &mask})
            v->assign(std::size_t(capacity) * std::size_t(width), 0.0f);
    }

    bool holds(std::uint64_t owner, int left, int columns, int y) const {
        return pass == owner && x == left && width == columns && y >= lo && y < hi;
    }

    float* at(std::vector<float>& v, int y) {
        return v.data() + std::ptrdiff_t((y % capacity + capacity) % capacity) * width;
    }
};

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

// The flames' band of a run of rows is made when the rows are: the front's band over the rows
// the average reaches (the frame's edge rows repeated beyond it), then the running sum up the
// run.
class BurnPass::BurnRows final : public RowPass::Rows {
public:
    BurnRows(const BurnPass& pass, const PixelRect& region, Inputs& inputs)
        : pass_(pass),
          region_(region),
          inputs_(inputs),
          kept_(inputs.scratch().local<BandRows>()),
          width_(region.width) {
        const PixelRect& frame = pass.frame_;
        const int lo = std::max(frame.y, region.y - rise - reach);
        const int hi = std::min(frame.maxY(), region.maxY() - rise + reach);
        ScratchArena& arena = ScratchArena::local();
        const auto floats = [&](int rows) {
            return arena.allocate(std::size_t(rows) * std::size_t(width_));
        };
        flames_ = floats(region.height);
        tongues_ = floats(1);
        below_ = floats(1);

        BandRows own;
        BandRows& band = kept_.busy ? own : kept_;
        const BandRows::Use use(band);
        band.hold(pass.serial_, region.x, width_, hi - lo);
        const std::size_t bytes = sizeof(float) * std::size_t(width_);
        for (int y = lo; y < hi; ++y) {
            if (y >= band.lo && y < band.hi)
                continue;
            const float* f = inputs.row(order, y);
            const float* m = inputs.row(mask, y);
            std::memcpy(band.at(band.order, y), f, bytes);
            std::memcpy(band.at(band.mask, y), m, bytes);
            edgeRow(f, m, band.at(band.edge, y));
        }
        band.lo = lo;
        band.hi = hi;
        const auto bandRow = [&](int y) { return band.at(band.edge, std::clamp(y, lo, hi - 1)); };
        float* const sum = floats(1);
        std::fill(sum, sum + width_, 0.0f);
        for (int j = -reach; j <= reach; ++j)
            slide(sum, bandRow(region.y - rise + j), nullptr);
        const float k = 1.0f / float(2 * reach + 1);
        for (int y = region.y; y < region.maxY(); ++y) {
            scaled(sum, k, flames_ + std::ptrdiff_t(y - region.y) * width_);
            if (y + 1 == region.maxY())
                break;
            slide(sum, bandRow(y + 1 - rise + reach), bandRow(y - rise - reach));
        }
    }

    void row(int y, float* out) override {
        const std::ptrdiff_t at = std::ptrdiff_t(y - region_.y) * width_;
        // The order and the mask of the row as this thread keeps them, unless it has gone on
        // to other rows meanwhile.
        BandRows& band = kept_;
        const bool kept = band.holds(pass_.serial_, region_.x, width_, y);
        const float* f = kept ? band.at(band.order, y) : inputs_.row(order, y);
        const float* m = kept ? band.at(band.mask, y) : inputs_.row(mask, y);
        const float* flames = flames_ + at;
        const ScrolledRow scrolled(y, pass_.scroll_, pass_.frame_);
        std::memcpy(below_, inputs_.row(turbulence, scrolled.below),
                    sizeof(float) * std::size_t(width_));
        const float* above = inputs_.row(turbulence, scrolled.above);
        torn(flames, below_, above, scrolled.weight, tongues_);
        const float* g = inputs_.row(glow, y);
        const float* r = inputs_.row(person, y);
        const float* q = inputs_.row(room, y);
        const bool lit = y >= pass_.emberLow_ && y < pass_.emberHigh_;
        const float* e = lit ? inputs_.row(embers, y) : nullptr;
        BurnColour::best().row({f, m, tongues_, g, r, q, e, pass_.keepBias_, pass_.charBias_,
                                pass_.orangeBias_, pass_.yellowBias_, width_, out});
    }

private:
    static constexpr float tongueBias = -0.38f * 4.0f;

    static __m128 clamped(__m128 v) {
        return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1));
    }

    // The front's band of a row of the order and the mask.
    void edgeRow(const float* f, const float* m, float* out) const {
        const BurnPass& p = pass_;
        const __m128 fallGain = _mm_set1_ps(p.fallGain_), fallBias = _mm_set1_ps(p.fallBias_);
        const __m128 riseGain = _mm_set1_ps(p.riseGain_), riseBias = _mm_set1_ps(p.riseBias_);
        int x = 0;
        for (; x + 4 <= width_; x += 4) {
            const __m128 v = _mm_loadu_ps(f + x);
            const __m128 fall = clamped(_mm_add_ps(_mm_mul_ps(fallGain, v), fallBias));
            const __m128 rise = clamped(_mm_add_ps(_mm_mul_ps(riseGain, v), riseBias));
            _mm_storeu_ps(out + x, _mm_mul_ps(_mm_mul_ps(fall, rise), _mm_loadu_ps(m + x)));
        }
        for (; x < width_; ++x)
            out[x] = p.edge(f[x], m[x]);
    }

    // sum += enter − leave (without leave: sum += enter).
    void slide(float* sum, const float* enter, const float* leave) const {
        int x = 0;
        for (; x + 4 <= width_; x += 4) {
            __m128 change = _mm_loadu_ps(enter + x);
            if (leave != nullptr)
                change = _mm_sub_ps(change, _mm_loadu_ps(leave + x));
            _mm_storeu_ps(sum + x, _mm_add_ps(_mm_loadu_ps(sum + x), change));
        }
        for (; x < width_; ++x)
            sum[x] += leave != nullptr ? enter[x] - leave[x] : enter[x];
    }

    void scaled(const float* sum, float k, float* out) const {
        const __m128 vk = _mm_set1_ps(k);
        int x = 0;
        for (; x + 4 <= width_; x += 4)
            _mm_storeu_ps(out + x, _mm_mul_ps(_mm_loadu_ps(sum + x), vk));
        for (; x < width_; ++x)
            out[x] = sum[x] * k;
    }

    // The flames torn by the turbulence between its rows below and above.
    void torn(const float* flames, const float* below, const float* above, float weight,
              float* out) const {
        const __m128 w = _mm_set1_ps(weight), gain = _mm_set1_ps(4), bias = _mm_set1_ps(tongueBias);
        int x = 0;
        for (; x + 4 <= width_; x += 4) {
            const __m128 b = _mm_loadu_ps(below + x);
            const __m128 t = _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(above + x), b), w));
            _mm_storeu_ps(out + x, _mm_mul_ps(_mm_loadu_ps(flames + x),
                                              clamped(_mm_add_ps(_mm_mul_ps(gain, t), bias))));
        }
        for (; x < width_; ++x) {
            const float t = below[x] + (above[x] - below[x]) * weight;
            out[x] = flames[x] * clamp(4.0f * t + tongueBias);
        }
    }

    const BurnPass& pass_;
    const PixelRect region_;
    Inputs& inputs_;
    BandRows& kept_;  // this thread's, for the render
    const int width_;
    float* flames_;
    float* tongues_;
    float* below_;
};

BurnPass::BurnPass(const PixelRect& frame, double front, double scroll, int emberLow, int emberHigh)
    : serial_(nextSerial()),
      frame_(frame),
      scroll_(scroll),
      emberLow_(emberLow),
      emberHigh_(emberHigh),
      fallGain_(-30),
      fallBias_(bias(front + 0.06, -30)),
      riseGain_(30),
      riseBias_(bias(front - 0.02, 30)),
      keepBias_(bias(front, 45)),
      charBias_(bias(front + 0.045, 14)),
      orangeBias_(bias(front + 0.03, 60)),
      yellowBias_(bias(front + 0.014, 90)) {}

int BurnPass::channels(std::size_t index) const {
    return index == person || index == room || index == embers ? 4 : 1;
}

PixelRect BurnPass::inputRegion(std::size_t index, const PixelRect& region) const {
    if (index == order || index == mask) {
        const int lo = std::max(frame_.y, region.y - rise - reach);
        const int hi = std::min(frame_.maxY(), region.maxY() - rise + reach);
        return {region.x, lo, region.width, hi - lo};
    }
    if (index == turbulence)
        return {region.x, frame_.y, region.width, frame_.height};
    if (index == embers) {
        const int lo = std::max(region.y, emberLow_), hi = std::min(region.maxY(), emberHigh_);
        return hi > lo ? PixelRect{region.x, lo, region.width, hi - lo} : PixelRect{};
    }
    return region;
}

std::unique_ptr<RowPass::Rows> BurnPass::rows(const PixelRect& region, Inputs& inputs) const {
    return std::make_unique<BurnRows>(*this, region, inputs);
}

}  // namespace tavorix
