#include "imaging/kernels/GaussianBlur.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "imaging/kernels/Resampling.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TileLoops.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"

namespace tavorix {

namespace {

// Rows (along the filtered direction) of `lanes` floats each; index n of the sequence.
struct Rows {
    const float* data;
    std::ptrdiff_t stride;
    int count;
    const float* row(int n) const {
        return data + std::ptrdiff_t(std::clamp(n, 0, count - 1)) * stride;
    }
};

struct OutRows {
    float* data;
    std::ptrdiff_t stride;
    int first;  // sequence index of row 0
    float* row(int n) const { return data + std::ptrdiff_t(n - first) * stride; }
};

// The sampled, normalised kernel of reach ⌈3σ⌉.
class SampledKernel {
public:
    explicit SampledKernel(double sigma) : reach_(int(std::ceil(3 * sigma))) {
        double sum = 0;
        for (int k = -reach_; k <= reach_; ++k) {
            const double w = std::exp(-double(k) * k / (2 * sigma * sigma));
            weights_.push_back(float(w));
            sum += w;
        }
        for (float& w : weights_)
            w = float(w / sum);
    }

    int reach() const { return reach_; }
    // The weights of offsets −reach … reach.
    const float* weights() const { return weights_.data(); }

private:
    const int reach_;
    std::vector<float> weights_;
};

// Deriche's fourth-order recursive Gaussian: g(x) ≈ Σ Re(α e^{−λ x/σ}) over two terms, each
// run as a second-order section (a direct fourth-order form loses its gain to float rounding
// when σ is large), causal and anti-causal in parallel. The sum approximates the kernel within
// 5·10⁻⁴ of its peak. Constant surroundings are exact: each section starts in the steady state
// of the repeated edge value.
class RecursiveKernel {
public:
    explicit RecursiveKernel(double sigma) {
        using C = std::complex<double>;
        const C alpha[2] = {{1.680, -3.735}, {-0.6803, 0.2598}};
        const C lambda[2] = {{1.783, -0.6318}, {1.723, -1.997}};
        double total = 0;
        Section sections[2];
        for (int k = 0; k < 2; ++k) {
            const C p = std::exp(-lambda[k] / sigma);
            const C r = alpha[k] / 2.0;
            Section& s = sections[k];
            // Causal: r/(1 − p z⁻¹) + conj; anti-causal: the same response for n ≥ 1.
            s.a0 = 2 * r.real();
            s.a1 = -2 * (r * std::conj(p)).real();
            s.c1 = -2 * p.real();
            s.c2 = std::norm(p);
            s.b1 = s.a1 - s.a0 * s.c1;
            s.b2 = -s.a0 * s.c2;
            const double d = 1 + s.c1 + s.c2;
            total += (s.a0 + s.a1 + s.b1 + s.b2) / d;
        }
        for (int k = 0; k < 2; ++k) {
            const Section& s = sections[k];
            const double d = 1 + s.c1 + s.c2;
            a0_[k] = float(s.a0 / total);
            a1_[k] = float(s.a1 / total);
            b1_[k] = float(s.b1 / total);
            b2_[k] = float(s.b2 / total);
            c1_[k] = float(s.c1);
            c2_[k] = float(s.c2);
            causalGain_[k] = float((s.a0 + s.a1) / total / d);
            anticausalGain_[k] = float((s.b1 + s.b2) / total / d);
        }
    }

    // out rows [o0, o1) of lanes [l0, l1), over the sequence extended to cover them.
    void run(const Rows& in, const OutRows& out, int o0, int o1, int l0, int l1) const {
        const int e0 = std::min(o0, 0);
        const int e1 = std::max(o1, in.count);
        const int lanes = l1 - l0;
        // Per section, its last two outputs.
        float* state = ScratchArena::local().allocate(std::size_t(lanes) * 4);

        const auto steady = [&](const float* x, const float gains[2]) {
            for (int k = 0; k < 2; ++k) {
                const __m128 g = _mm_set1_ps(gains[k]);
                float* newest = state + std::size_t(2 * k) * std::size_t(lanes);
                float* older = newest + lanes;
                for (int i = 0; i < lanes; i += 4) {
                    const __m128 v = _mm_mul_ps(_mm_loadu_ps(x + i), g);
                    _mm_storeu_ps(newest + i, v);
                    _mm_storeu_ps(older + i, v);
                }
            }
        };

        const RowKernels& kernels = RowKernels::best();
        const int steps = e1 - e0;
        const auto rows = [&](int count) {
            return reinterpret_cast<const float**>(
                ScratchArena::local().allocate(std::size_t(count) * 2));
        };
        // Step k reads x[k + 1] and x[k].
        const float** x = rows(steps + 1);
        float** o = const_cast<float**>(rows(steps));
        // Causal: y(n) = a0 x(n) + a1 x(n−1) − c1 y(n−1) − c2 y(n−2), n rising.
        for (int j = 0; j <= steps; ++j)
            x[j] = in.row(e0 + j - 1) + l0;
        for (int k = 0; k < steps; ++k) {
            const int n = e0 + k;
            o[k] = (n >= o0 && n < o1) ? out.row(n) + l0 : nullptr;
        }
        steady(in.row(e0) + l0, causalGain_);
        const float causal[8] = {a0_[0], a1_[0], c1_[0], c2_[0], a0_[1], a1_[1], c1_[1], c2_[1]};
        kernels.sectionsRun(x, o, steps, false, causal, state, lanes);
        // Anti-causal: y(n) = b1 x(n+1) + b2 x(n+2) − c1 y(n+1) − c2 y(n+2), n falling, added.
        for (int j = 0; j <= steps; ++j)
            x[j] = in.row(e1 + 1 - j) + l0;
        for (int k = 0; k < steps; ++k) {
            const int n = e1 - 1 - k;
            o[k] = (n >= o0 && n < o1) ? out.row(n) + l0 : nullptr;
        }
        steady(in.row(e1 - 1) + l0, anticausalGain_);
        const float anticausal[8] = {b1_[0], b2_[0], c1_[0], c2_[0],
                                     b1_[1], b2_[1], c1_[1], c2_[1]};
        kernels.sectionsRun(x, o, steps, true, anticausal, state, lanes);
    }

private:
    struct Section {
        double a0 = 0, a1 = 0, b1 = 0, b2 = 0, c1 = 0, c2 = 0;
    };

    float a0_[2], a1_[2];  // causal feed-forward per section
    float b1_[2], b2_[2];  // anti-causal feed-forward
    float c1_[2], c2_[2];  // feedback
    float causalGain_[2], anticausalGain_[2];
};

// One pass along the rows of `in` (sequence index = row), lanes split across cores.
template <typename Kernel>
void filterColumns(const Kernel& kernel, const Rows& in, const OutRows& out, int o0, int o1,
                   int lanes) {
    constexpr int chunk = 16 * 4;  // floats of lanes per task: a few cache lines
    const int chunks = (lanes + chunk - 1) / chunk;
    TileLoops::forEachRange(0, chunks, 1, [&](int begin, int end) {
        for (int c = begin; c < end; ++c) {
            kernel.run(in, out, o0, o1, c * chunk, std::min(lanes, (c + 1) * chunk));
        }
    });
}

template <typename Kernel>
void separable(const Kernel& kernel, const Tile& data, const Tile& out) {
    const PixelRect& D = data.rect;
    const PixelRect& R = out.rect;
    // Down the columns: data rows → the rows of R, over all of data's columns.
    const std::ptrdiff_t vStride = std::ptrdiff_t(D.width) * 4;
    float* const vertical =
        ScratchArena::local().allocate(std::size_t(vStride) * std::size_t(R.height));
    filterColumns(kernel, Rows{data.data, data.stride, D.height},
                  OutRows{vertical, vStride, R.y - D.y}, R.y - D.y, R.maxY() - D.y, D.width * 4);
    // Along the rows, a strip of rows at a time: gathered so that the strip's pixels at one x
    // lie side by side, filtered as columns, scattered back.
    constexpr int strip = 8;
    constexpr int lanes = strip * 4;
    const int strips = (R.height + strip - 1) / strip;
    TileLoops::forEachRange(0, strips, 1, [&](int begin, int end) {
        float* gathered = ScratchArena::local().allocate(std::size_t(D.width) * lanes);
        float* filtered = ScratchArena::local().allocate(std::size_t(R.width) * lanes);
        for (int s = begin; s < end; ++s) {
            const int r0 = s * strip, r1 = std::min(R.height, r0 + strip);
            for (int r = r0; r < r0 + strip; ++r) {
                const float* src = vertical + std::ptrdiff_t(std::min(r, r1 - 1)) * vStride;
                float* dst = gathered + (r - r0) * 4;
                for (int x = 0; x < D.width; ++x) {
                    _mm_storeu_ps(dst + std::ptrdiff_t(x) * lanes, _mm_loadu_ps(src + x * 4));
                }
            }
            kernel.run(Rows{gathered, lanes, D.width}, OutRows{filtered, lanes, R.x - D.x},
                       R.x - D.x, R.maxX() - D.x, 0, lanes);
            for (int r = r0; r < r1; ++r) {
                const float* src = filtered + (r - r0) * 4;
                float* dst = out.row(R.y + r);
                for (int x = 0; x < R.width; ++x) {
                    _mm_storeu_ps(dst + x * 4, _mm_loadu_ps(src + std::ptrdiff_t(x) * lanes));
                }
            }
        }
    });
}

// A narrow kernel needs no transposing: down the columns, rows of output in parallel, each the
// weighted sum of whole input rows; along the rows, each row the weighted sum of itself shifted
// (its edge pixels repeated at both ends).
void sampledSeparable(const SampledKernel& kernel, const Tile& data, const Tile& out) {
    const PixelRect& D = data.rect;
    const PixelRect& R = out.rect;
    const int reach = kernel.reach(), taps = 2 * reach + 1;
    const std::ptrdiff_t vStride = std::ptrdiff_t(D.width) * 4;
    float* const vertical =
        ScratchArena::local().allocate(std::size_t(vStride) * std::size_t(R.height));
    const Rows in{data.data, data.stride, D.height};
    const RowKernels& kernels = RowKernels::best();
    TileLoops::forEachRange(R.y, R.maxY(), 8, [&](int begin, int end) {
        std::vector<const float*> rows(std::size_t(taps), nullptr);
        for (int y = begin; y < end; ++y) {
            for (int k = 0; k < taps; ++k)
                rows[std::size_t(k)] = in.row(y - D.y + k - reach);
            kernels.weightedSum(rows.data(), kernel.weights(), taps, int(vStride),
                                vertical + std::ptrdiff_t(y - R.y) * vStride);
        }
    });
    // Along a row: the pixels from R.x − reach to R.maxX() + reach, clamped into data.
    const int x0 = R.x - reach, span = R.width + 2 * reach;
    const int inside0 = std::clamp(D.x - x0, 0, span), inside1 = std::clamp(D.maxX() - x0, 0, span);
    TileLoops::forEachRange(R.y, R.maxY(), 8, [&](int begin, int end) {
        float* extended = ScratchArena::local().allocate(std::size_t(span) * 4);
        std::vector<const float*> rows(std::size_t(taps), nullptr);
        for (int k = 0; k < taps; ++k)
            rows[std::size_t(k)] = extended + k * 4;
        for (int y = begin; y < end; ++y) {
            const float* v = vertical + std::ptrdiff_t(y - R.y) * vStride;
            const float* first = v + std::ptrdiff_t(std::clamp(x0, D.x, D.maxX() - 1) - D.x) * 4;
            const float* last =
                v + std::ptrdiff_t(std::clamp(x0 + span - 1, D.x, D.maxX() - 1) - D.x) * 4;
            for (int i = 0; i < inside0; ++i)
                std::memcpy(extended + i * 4, first, sizeof(float) * 4);
            if (inside1 > inside0) {
                std::memcpy(extended + inside0 * 4, v + std::ptrdiff_t(x0 + inside0 - D.x) * 4,
                            sizeof(float) * 4 * std::size_t(inside1 - inside0));
            }
            for (int i = std::max(inside0, inside1); i < span; ++i)
                std::memcpy(extended + i * 4, last, sizeof(float) * 4);
            kernels.weightedSum(rows.data(), kernel.weights(), taps, R.width * 4, out.row(y));
        }
    });
}

// A wide blur on a grid `step` times coarser: data averaged over step × step blocks, blurred
// there, and resampled bilinearly back. The block mean (variance (step² − 1)/12) and the
// bilinear resampling (step²/6 on average) widen the blur a little; the coarse sigma leaves
// that much out. The blocks reach one block past data on every side, over data's repeated
// edges, so that the coarse grid's own repeated edges are data's. For sigma ≥ 6·step the result
// stays within a level of the plain blur's, even for noise, the hardest case.
void coarseBlur(const Tile& data, const Tile& out, double sigma, int step) {
    const PixelRect& D = data.rect;
    const PixelRect& R = out.rect;
    const int f = step;
    const int ox = D.x - f, oy = D.y - f;  // where block (0, 0) starts
    const Tile coarse =
        ScratchPixels::allocate({0, 0, (D.width + f - 1) / f + 2, (D.height + f - 1) / f + 2});
    // A block row: its f data rows summed, then runs of f of the sum (edges repeated) summed.
    const std::vector<float> weights(std::size_t(f), 1.0f / float(f * f));
    const int span = coarse.rect.width * f;  // data columns ox … ox + span − 1
    const int inside0 = D.x - ox, inside1 = std::min(span, D.maxX() - ox);
    const RowKernels& kernels = RowKernels::best();
    TileLoops::forEachRange(0, coarse.rect.height, 8, [&](int begin, int end) {
        float* sum = ScratchArena::local().allocate(std::size_t(D.width) * 4);
        float* extended = ScratchArena::local().allocate(std::size_t(span) * 4);
        std::vector<const float*> rows(std::size_t(f), nullptr);
        for (int j = begin; j < end; ++j) {
            for (int dy = 0; dy < f; ++dy)
                rows[std::size_t(dy)] = data.row(std::clamp(oy + j * f + dy, D.y, D.maxY() - 1));
            kernels.weightedSum(rows.data(), weights.data(), f, D.width * 4, sum);
            for (int i = 0; i < inside0; ++i)
                std::memcpy(extended + i * 4, sum, sizeof(float) * 4);
            std::memcpy(extended + inside0 * 4, sum,
                        sizeof(float) * 4 * std::size_t(inside1 - inside0));
            for (int i = inside1; i < span; ++i)
                std::memcpy(extended + i * 4, sum + (D.width - 1) * 4, sizeof(float) * 4);
            kernels.boxSum(extended, coarse.rect.width, f, 1.0f, coarse.row(j));
        }
    });
    // Block i is centred at ox + f·(i + ½); the blocks on both sides of every output pixel.
    const auto coarseIndex = [f](int v, int origin) {
        return int(std::floor((v + 0.5 - origin) / f - 0.5));
    };
    const int i0 = coarseIndex(R.x, ox), i1 = coarseIndex(R.maxX() - 1, ox) + 2;
    const int j0 = coarseIndex(R.y, oy), j1 = coarseIndex(R.maxY() - 1, oy) + 2;
    const Tile blurred = ScratchPixels::allocate({i0, j0, i1 - i0, j1 - j0});
    const double coarseSigma = std::sqrt(sigma * sigma - (f * f - 1) / 12.0 - f * f / 6.0) / f;
    separable(RecursiveKernel(coarseSigma), coarse, blurred);
    TileLoops::forEachRange(R.y, R.maxY(), 16, [&](int begin, int end) {
        resampleSeparable(blurred, out.sub({R.x, begin, R.width, end - begin}), 1.0 / f,
                          -double(ox) / f, 1.0 / f, -double(oy) / f);
    });
}

}  // namespace

void gaussianBlur(const Tile& data, const Tile& out, double sigma, bool coarse) {
    if (data.rect.isEmpty() || out.rect.isEmpty())
        return;
    const double perStep = coarse ? 3 : 6;
    if (sigma <= 4) {
        sampledSeparable(SampledKernel(sigma), data, out);
    } else if (sigma >= 4 * perStep) {
        coarseBlur(data, out, sigma, 4);
    } else if (sigma >= 2 * perStep) {
        coarseBlur(data, out, sigma, 2);
    } else {
        separable(RecursiveKernel(sigma), data, out);
    }
}

}  // namespace tavorix
