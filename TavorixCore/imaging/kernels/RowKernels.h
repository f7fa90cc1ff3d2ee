#pragma once

#include <cstdint>

namespace tavorix {

// A row given as the mix a·wa + b·wb of two rows.
struct RowMix {
    const float* a;
    float wa;
    const float* b;
    float wb;
};

// The innermost loops of rendering, over rows of float RGBA pixels (1 = 255) or plain float
// runs, in the best instruction set of the processor as `processorInstructionSet` finds it
// (AVX2 with FMA where present, else the baseline set). Both tables are one body written over a
// vector width (RowKernelsBody.inl).
struct RowKernels {
    // Stored 8-bit BGRA → float RGBA, and back (clamped to 0…1, rounded halves up).
    void (*bgraToFloat)(const std::uint8_t* bgra, int pixels, float* rgba);
    void (*floatToBgra)(const float* rgba, int pixels, std::uint8_t* bgra);
    // out = bg + (in − bg) · mask, mask one float a pixel.
    void (*redMaskBlend)(const float* in, const float* bg, const float* mask, int pixels,
                         float* out);
    // Source-over: out = in + bg · (1 − in.alpha).
    void (*sourceOver)(const float* in, const float* bg, int pixels, float* out);
    // out = a·wa + b·wb over `floats` floats.
    void (*mix)(const float* a, float wa, const float* b, float wb, int floats, float* out);
    // out = Σ rows[k]·w[k] over `taps` rows of `floats` floats.
    void (*weightedSum)(const float* const* rows, const float* w, int taps, int floats, float* out);
    // out pixel i = w · Σ of source pixels i·k … i·k + k − 1.
    void (*boxSum)(const float* source, int pixels, int k, float w, float* out);
    // Bilinear along a row: out pixel k = w0[k]·source[first[k]] + w1[k]·source[second[k]]
    // (indices in pixels), for RGBA pixels and for one float a pixel. For RGBA each weight
    // comes four times over (w0[4k … 4k + 3]), ready for the four channels.
    void (*resample4)(const float* source, const int* first, const int* second, const float* w0,
                      const float* w1, int pixels, float* out);
    // The same enlarging exactly four times, RGBA, without indices: out pixel k takes
    // source pixels j = k / 4 + (k mod 4 ≥ 2) and j + 1 with the weights w0[k mod 4] and
    // w1[k mod 4] (one each, not spread).
    void (*enlarge4)(const float* source, const float* w0, const float* w1, int pixels, float* out);
    // resample1's source holds sourcePixels floats.
    void (*resample1)(const float* source, int sourcePixels, const int* first, const int* second,
                      const float* w0, const float* w1, int pixels, float* out);
    // The colour matrix on premultiplied pixels: each pixel un-premultiplied (transparent gives
    // zero), out = R·m[0…3] + G·m[4…7] + B·m[8…11] + A·m[12…15] + m[16…19], premultiplied again
    // by its own alpha clamped to 0…1.
    void (*colorMatrix)(const float* in, const float* m, int pixels, float* out);
    // Each pixel un-premultiplied (transparent gives zero), its four channels clamped between
    // low[0…3] and high[0…3], premultiplied again by the clamped alpha.
    void (*colorClamp)(const float* in, const float* low, const float* high, int pixels,
                       float* out);
    // Fused rows of the commonest recipes, each exactly the steps it replaces (a stored row
    // converted, two rows mixed, a red-mask blend, a conversion back):
    // bgra = a·wa + b·wb, converted.
    void (*mixToBgra)(const float* a, float wa, const float* b, float wb, int pixels,
                      std::uint8_t* bgra);
    // out = bg + (in − bg) · mask with in a stored BGRA row and bg = a·wa + b·wb; as floats, or
    // (with the mask a mix of two rows too) converted to BGRA.
    void (*blendStoredOverMix)(const std::uint8_t* in, const float* a, float wa, const float* b,
                               float wb, const float* mask, int pixels, float* out);
    void (*blendStoredOverMixToBgra)(const std::uint8_t* in, const RowMix& bg, const RowMix& mask,
                                     int pixels, std::uint8_t* bgra);
    // The same with the background a stored BGRA row too.
    void (*blendStoredOverStoredToBgra)(const std::uint8_t* in, const std::uint8_t* bg,
                                        const RowMix& mask, int pixels, std::uint8_t* bgra);
    // out = bg + (in − bg) · mask with in one colour (four floats) and bg a stored BGRA row.
    void (*blendColorOverStored)(const float* in, const std::uint8_t* bg, const float* mask,
                                 int pixels, float* out);
    // The same, the mask a mix of two rows, summed over runs of k pixels: out pixel i = w · Σ of
    // blended pixels i·k … i·k + k − 1, for `pixels` runs.
    void (*blendColorOverStoredBoxSums)(const float* in, const std::uint8_t* bg, const RowMix& mask,
                                        int k, float w, int pixels, float* out);
    // Two second-order recursive sections run along `steps` rows of `floats` lanes. At step
    // k each section computes y = c0·x[k + 1] + c1·x[k] − c2·y′ − c3·y″ (section a with
    // c[0…3], b with c[4…7]), y′ and y″ its two previous outputs; out[k], when not null,
    // receives the sum of both, stored or (with `add`) added. `state` holds the rows a′, a″, b′,
    // b″ on entry (updated on return).
    void (*sectionsRun)(const float* const* x, float* const* out, int steps, bool add,
                        const float* c, float* state, int floats);
    // Bilinear along a stored BGRA row in fixed point, channels kept in stored order: out pixel
    // k, channel c = p(source[first[k]], w0[4k + c]) + p(source[second[k]], w1[4k + c]) with
    // p(v, w) = (v·128·w + 2^14) >> 15, the weights in 1/16384 four times over each (a pair
    // sums to at most 16384), the result in 1/64 levels. source holds sourcePixels pixels.
    void (*resampleBgra)(const std::uint8_t* source, int sourcePixels, const int* first,
                         const int* second, const std::int16_t* w0, const std::int16_t* w1,
                         int pixels, std::int16_t* out);
    // Two such rows mixed to BGRA: (a·wa + b·wb + 2^19) >> 20, wa + wb at most 16384.
    void (*mixFixedToBgra)(const std::int16_t* a, int wa, const std::int16_t* b, int wb, int pixels,
                           std::uint8_t* bgra);
    // Four stored BGRA rows shrunk to a quarter across and down: out pixel i, channel c = the
    // mean of the 16 bytes of pixels 4i … 4i + 3 of the four rows, rounded (halves up).
    void (*quarterBgra)(const std::uint8_t* const* rows, int pixels, std::uint8_t* out);

    static const RowKernels& best();
};

// The baseline set's table (x86-64-v2, up to SSE4.2).
RowKernels sse2RowKernels();
// Only to be called when the processor has AVX2 and FMA.
RowKernels avx2RowKernels();

}  // namespace tavorix
