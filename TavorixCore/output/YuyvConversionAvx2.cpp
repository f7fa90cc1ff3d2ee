// The conversion for processors with AVX2, 32-byte vectors. Everything below the target pragma
// must not be reached on a processor without AVX2; it is plain code of internal linkage (the .inl
// file), so nothing of it can stand in for a function of the rest of the program.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/InstructionSetTarget.h"
#include "output/YuyvConversion.h"

TAVORIX_TARGET_BEGIN("avx2")

namespace tavorix {

#define TAVORIX_YUYV_BYTES 32
#include "output/YuyvConversionBody.inl"
#undef TAVORIX_YUYV_BYTES

void convertYuyvAvx2(const uint8_t* bgra, std::size_t bgraStride, uint8_t* yuyv,
                     std::size_t yuyvStride, int width, int rows) {
    convertVectors(bgra, bgraStride, yuyv, yuyvStride, width, rows);
}

}  // namespace tavorix

TAVORIX_TARGET_END
