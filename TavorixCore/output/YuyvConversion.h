#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavorix {

// BGRA 8-bit → YUYV 4:2:2 (Y0 U Y1 V), BT.709 matrix, limited range (Y 16–235, chroma 16–240).
// Each chroma pair is the mean of its two pixels. The input is taken as opaque: premultiplied
// pixels with alpha below 255 come out as if laid over black.
//
// Stateless and thread-safe; rows may be converted on several threads at once.
class YuyvConversion {
public:
    // The ways a conversion can run: plain code, and the vector code of each instruction set
    // (`processorInstructionSet`); `best()` is the fastest this processor has.
    enum class Path { scalar, baseline, avx2 };
    static Path best();
    static std::vector<Path> supported();

    // Converts `rows` rows of `width` pixels (width even). Strides are in bytes.
    static void convert(const uint8_t* bgra, std::size_t bgraStride, uint8_t* yuyv,
                        std::size_t yuyvStride, int width, int rows, Path path = best());
};

// The vector conversion for processors with AVX2; only to be called where
// `processorInstructionSet` names it.
void convertYuyvAvx2(const uint8_t* bgra, std::size_t bgraStride, uint8_t* yuyv,
                     std::size_t yuyvStride, int width, int rows);

}  // namespace tavorix
