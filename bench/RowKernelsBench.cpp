// The row kernels alone, one 1920-pixel row a call, in each instruction set the processor runs:
// BM_RowKernel/<kernel>/<set>. Single-threaded; pin the process (taskset -c N) for steady figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/InstructionSet.h"
#include "imaging/kernels/RowKernels.h"

namespace tavorix {
namespace {

// Times each row kernel on one row of fixed data, once per instruction set. The calls table pairs
// a kernel's name with a lambda that feeds it buffers of a Rows, so the timing loop needs no
// knowledge of the kernels' differing parameters. A constant at namespace scope registers the
// product of that table and the kernel sets before main begins. A run then builds its own Rows
// outside the timed loop and repeats one call on it. Lengths, offsets and tap indices in the
// lambdas rely on the buffer sizes in Rows, so the two must change together.
constexpr int width = 1920;

// Inputs of every kernel: pixels, masks with runs all 1, all 0 and between (as a person mask
// has), stored rows, and the taps of a row enlarged four times.
struct Rows {
    // The member initialisers have sized the vectors before this body runs, so it only fills them.
    // The formulas are fixed, which gives each instruction set the same input.
    Rows() {
        // 251 is odd, so the pattern drifts against the four channels; the values run from 0 to
        // 250/251 and stay below 1.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = float(i % 251) / 251.0f;
        for (std::size_t i = 0; i < bg.size(); ++i)
            bg[i] = float(i % 241) / 241.0f;
        for (int i = 0; i < width; ++i) {
            // Runs of 64 pixels: 0 to 63 are 1, 64 to 127 are 0, 128 to 191 vary below 1, then the
            // cycle repeats.
            const int run = (i / 64) % 3;
            mask[std::size_t(i)] = run == 0 ? 1.0f : run == 1 ? 0.0f : float(i % 97) / 97.0f;
            // Maps the centre of an output pixel back onto a source of 480 pixels. For i = 6, x =
            // 6.5 / 4 - 0.5 = 1.125, so the taps are source pixels 1 and 2 with weights 0.875 and
            // 0.125.
            const double x = (i + 0.5) / 4 - 0.5;
            const int first = x < 0 ? 0 : int(x);
            const float t = float(x - first);
            taps.first[std::size_t(i)] = first;
            // The last source pixel has no right neighbour: at i = 1919 first is 479, and second
            // stays 479 too.
            taps.second[std::size_t(i)] = first + 1 < width / 4 ? first + 1 : first;
            taps.w0[std::size_t(i)] = 1 - t;
            taps.w1[std::size_t(i)] = t;
            // A pixel's weight is repeated for its four channels, so that index k finds both an
            // interleaved channel value and its weight.
            for (int c = 0; c < 4; ++c) {
                const std::size_t k = std::size_t(i) * 4 + std::size_t(c);
                taps.spread0[k] = 1 - t;
                taps.spread1[k] = t;
                // Fixed-point weights with 16384 as 1. Subtracting the truncated second weight,
                // rather than converting 1 - t by itself, keeps the pair's sum at exactly 16384: t
                // = 0.125 gives 14336 and 2048.
                taps.fixed0[k] = std::int16_t(16384 - int(t * 16384));
                taps.fixed1[k] = std::int16_t(int(t * 16384));
            }
        }
        for (std::size_t i = 0; i < stored.size(); ++i) {
            // The cast keeps the low eight bits, so the bytes wrap: i = 37 gives 259, stored as 3.
            stored[i] = std::uint8_t(i * 7);
            storedBg[i] = std::uint8_t(i * 13);
        }
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = std::uint8_t(i * 3);
    }

    std::vector<float> in = std::vector<float>(std::size_t(width) * 4 * 4);
    std::vector<float> bg = std::vector<float>(std::size_t(width) * 4);
    std::vector<float> mask = std::vector<float>(std::size_t(width));
    std::vector<std::uint8_t> stored = std::vector<std::uint8_t>(std::size_t(width) * 4);
    std::vector<std::uint8_t> storedBg = std::vector<std::uint8_t>(std::size_t(width) * 4);
    // Four BGRA rows of 1920 pixels end to end, 7680 bytes each, for quarterBgra.
    std::vector<std::uint8_t> wide = std::vector<std::uint8_t>(std::size_t(width) * 16);
    struct {
        std::vector<int> first = std::vector<int>(width), second = std::vector<int>(width);
        std::vector<float> w0 = std::vector<float>(width), w1 = std::vector<float>(width);
        std::vector<float> spread0 = std::vector<float>(std::size_t(width) * 4),
                           spread1 = std::vector<float>(std::size_t(width) * 4);
        std::vector<std::int16_t> fixed0 = std::vector<std::int16_t>(std::size_t(width) * 4),
                                  fixed1 = std::vector<std::int16_t>(std::size_t(width) * 4);
    } taps;
    // The output buffers are reused from call to call without being cleared, so the timed loop
    // allocates none of them.
    std::vector<float> out = std::vector<float>(std::size_t(width) * 4);
    std::vector<std::uint8_t> outBgra = std::vector<std::uint8_t>(std::size_t(width) * 4);
    std::vector<std::int16_t> outFixed = std::vector<std::int16_t>(std::size_t(width) * 4);
};

using Call = std::function<void(const RowKernels&, Rows&)>;

// The table and the arrays its lambdas use are function-local statics. The lambdas can therefore
// name the arrays without capturing them, the table is built on first use even during static
// initialisation, and the returned reference stays valid while the benchmarks run.
const std::vector<std::pair<std::string, Call>>& calls() {
    static const float matrix[20] = {0.9f, 0.1f, 0, 0, 0.1f, 0.8f, 0.1f,  0, 0,     0.1f,
                                     0.9f, 0,    0, 0, 0,    1,    0.02f, 0, 0.01f, 0};
    static const float low[4] = {0.1f, 0, 0.2f, 0}, high[4] = {0.9f, 1, 0.8f, 1};
    static const float color[4] = {0.2f, 0.5f, 0.7f, 1};
    // At each index the two phases sum to 1, as 0.625 + 0.375 does.
    static const float phase0[4] = {0.625f, 0.875f, 0.125f, 0.375f};
    static const float phase1[4] = {0.375f, 0.125f, 0.875f, 0.625f};
    static const float weights[5] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    static const float sections[8] = {0.3f, 0.2f, -0.5f, 0.1f, 0.25f, 0.15f, -0.4f, 0.05f};
    static const std::vector<std::pair<std::string, Call>> all = {
        {"bgraToFloat",
         [](const RowKernels& k, Rows& r) { k.bgraToFloat(r.stored.data(), width, r.out.data()); }},
        {"floatToBgra",
         [](const RowKernels& k, Rows& r) { k.floatToBgra(r.in.data(), width, r.outBgra.data()); }},
        {"redMaskBlend",
         [](const RowKernels& k, Rows& r) {
             k.redMaskBlend(r.in.data(), r.bg.data(), r.mask.data(), width, r.out.data());
         }},
        {"sourceOver",
         [](const RowKernels& k, Rows& r) {
             k.sourceOver(r.in.data(), r.bg.data(), width, r.out.data());
         }},
        {"mix",
         [](const RowKernels& k, Rows& r) {
             k.mix(r.in.data(), 0.3f, r.bg.data(), 0.7f, width * 4, r.out.data());
         }},
        {"weightedSum",
         [](const RowKernels& k, Rows& r) {
             // The row at in + 4 starts one pixel late and spans 7680 floats from there, ending at
             // float 7684. That is past a single row, so in has to be longer than bg.
             const float* rows[5] = {r.in.data(), r.bg.data(), r.in.data() + 4, r.bg.data(),
                                     r.in.data()};
             k.weightedSum(rows, weights, 5, width * 4, r.out.data());
         }},
        {"boxSum", [](const RowKernels& k,
                      Rows& r) { k.boxSum(r.in.data(), width, 4, 0.25f, r.out.data()); }},
        {"resample4",
         [](const RowKernels& k, Rows& r) {
             k.resample4(r.in.data(), r.taps.first.data(), r.taps.second.data(),
                         r.taps.spread0.data(), r.taps.spread1.data(), width, r.out.data());
         }},
        {"enlarge4",
         [](const RowKernels& k, Rows& r) {
             k.enlarge4(r.in.data(), phase0, phase1, width - 8, r.out.data());
         }},
        {"resample1",
         [](const RowKernels& k, Rows& r) {
             // The source length of 480 must agree with the taps, whose highest index is 479.
             k.resample1(r.in.data(), width / 4, r.taps.first.data(), r.taps.second.data(),
                         r.taps.w0.data(), r.taps.w1.data(), width, r.out.data());
         }},
        {"colorMatrix", [](const RowKernels& k,
                           Rows& r) { k.colorMatrix(r.in.data(), matrix, width, r.out.data()); }},
        {"colorClamp", [](const RowKernels& k,
                          Rows& r) { k.colorClamp(r.in.data(), low, high, width, r.out.data()); }},
        {"mixToBgra",
         [](const RowKernels& k, Rows& r) {
             k.mixToBgra(r.in.data(), 0.3f, r.bg.data(), 0.7f, width, r.outBgra.data());
         }},
        {"blendStoredOverMix",
         [](const RowKernels& k, Rows& r) {
             k.blendStoredOverMix(r.stored.data(), r.in.data(), 0.3f, r.bg.data(), 0.7f,
                                  r.mask.data(), width, r.out.data());
         }},
        {"blendStoredOverMixToBgra",
         [](const RowKernels& k, Rows& r) {
             k.blendStoredOverMixToBgra(r.stored.data(), {r.in.data(), 0.3f, r.bg.data(), 0.7f},
                                        {r.mask.data(), 1, r.mask.data(), 0}, width,
                                        r.outBgra.data());
         }},
        {"blendStoredOverStoredToBgra",
         [](const RowKernels& k, Rows& r) {
             k.blendStoredOverStoredToBgra(r.stored.data(), r.storedBg.data(),
                                           {r.mask.data(), 1, r.mask.data(), 0}, width,
                                           r.outBgra.data());
         }},
        {"blendColorOverStored",
         [](const RowKernels& k, Rows& r) {
             k.blendColorOverStored(color, r.stored.data(), r.mask.data(), width, r.out.data());
         }},
        {"blendColorOverStoredBoxSums",
         [](const RowKernels& k, Rows& r) {
             k.blendColorOverStoredBoxSums(color, r.stored.data(),
                                           {r.mask.data(), 1, r.mask.data(), 0}, 4, 0.25f,
                                           width / 4, r.out.data());
         }},
        {"sectionsRun",
         [](const RowKernels& k, Rows& r) {
             // 30 steps over 64 lanes: the strips of the recursive blur.
             const float* x[31];
             // Strip s starts at float s * 64. The 31 input strips end at float 1984 and the 30
             // output strips at 1920, both inside their buffers.
             float* o[30];
             for (int s = 0; s < 31; ++s)
                 x[s] = r.in.data() + s * 64;
             for (int s = 0; s < 30; ++s)
                 o[s] = r.out.data() + s * 64;
             k.sectionsRun(x, o, 30, true, sections, r.bg.data(), 64);
         }},
        {"resampleBgra",
         [](const RowKernels& k, Rows& r) {
             k.resampleBgra(r.stored.data(), width / 4, r.taps.first.data(), r.taps.second.data(),
                            r.taps.fixed0.data(), r.taps.fixed1.data(), width, r.outFixed.data());
         }},
        {"mixFixedToBgra",
         [](const RowKernels& k, Rows& r) {
             // The weight arrays stand in as pixel rows, having the needed type and 7680 values
             // each. The factors 6000 and 10384 sum to 16384, the fixed-point 1.
             k.mixFixedToBgra(r.taps.fixed0.data(), 6000, r.taps.fixed1.data(), 10384, width,
                              r.outBgra.data());
         }},
        {"quarterBgra",
         [](const RowKernels& k, Rows& r) {
             const std::uint8_t* rows[4] = {r.wide.data(), r.wide.data() + width * 4,
                                            r.wide.data() + width * 8, r.wide.data() + width * 12};
             k.quarterBgra(rows, width / 4, r.outBgra.data());
         }},
    };
    return all;
}

void BM_RowKernel(benchmark::State& state, RowKernels kernels, const Call& call) {
    // Built before the loop, so that filling the buffers is not timed.
    Rows rows;
    for (auto _ : state) {
        call(kernels, rows);
        // Makes the compiler treat the written rows as observed, so that it cannot drop the stores
        // of a call whose output nothing reads.
        benchmark::ClobberMemory();
    }
    // A call counts as 1920 items even where the lambda passes another length, such as width / 4.
    // The rates therefore compare the sets of one kernel rather than different kernels.
    state.SetItemsProcessed(state.iterations() * width);
}

void registerRowKernels() {
    std::vector<std::pair<std::string, RowKernels>> sets = {{"baseline", sse2RowKernels()}};
    // AVX2 code would fault on a processor without it, so its kernels are registered only when the
    // processor reports that set.
    if (processorInstructionSet() == InstructionSet::avx2)
        sets.emplace_back("avx2", avx2RowKernels());
    for (const auto& [name, call] : calls()) {
        for (const auto& [set, kernels] : sets) {
            benchmark::RegisterBenchmark(("BM_RowKernel/" + name + "/" + set).c_str(), BM_RowKernel,
                                         kernels, call);
        }
    }
}
// The comma expression exists for its side effect: initialising the constant registers the
// benchmarks, which has to happen before the library is told to run them.
const bool registered = (registerRowKernels(), true);

}  // namespace
}  // namespace tavorix
