#include "output/YuyvConversion.h"

#include <immintrin.h>

#include "base/InstructionSet.h"
#include "base/InstructionSetTarget.h"

namespace tavorix {

// SSE4.1, which every processor of the baseline build (x86-64-v2) has; the target is for the
// sanitizer builds, made for any x86-64.
TAVORIX_TARGET_BEGIN("sse4.1")

#define TAVORIX_YUYV_BYTES 16
#include "output/YuyvConversionBody.inl"
#undef TAVORIX_YUYV_BYTES

TAVORIX_TARGET_END

namespace {

void convertScalar(const uint8_t* in, std::size_t inStride, uint8_t* out, std::size_t outStride,
                   int width, int rows) {
    for (int y = 0; y < rows; ++y)
        convertTail(in + y * inStride, out + y * outStride, 0, width);
}

}  // namespace

YuyvConversion::Path YuyvConversion::best() {
    return processorInstructionSet() == InstructionSet::avx2 ? Path::avx2 : Path::baseline;
}

std::vector<YuyvConversion::Path> YuyvConversion::supported() {
    std::vector<Path> paths{Path::scalar, Path::baseline};
    if (processorInstructionSet() == InstructionSet::avx2)
        paths.push_back(Path::avx2);
    return paths;
}

void YuyvConversion::convert(const uint8_t* bgra, std::size_t bgraStride, uint8_t* yuyv,
                             std::size_t yuyvStride, int width, int rows, Path path) {
    switch (path) {
        case Path::avx2:
            convertYuyvAvx2(bgra, bgraStride, yuyv, yuyvStride, width, rows);
            return;
        case Path::baseline:
            convertVectors(bgra, bgraStride, yuyv, yuyvStride, width, rows);
            return;
        case Path::scalar:
            convertScalar(bgra, bgraStride, yuyv, yuyvStride, width, rows);
            return;
    }
}

}  // namespace tavorix
