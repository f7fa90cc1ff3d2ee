// Feeds arbitrary bytes to the clip index decoder. Whatever decodes must encode again and
// decode to the same clips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "library/ClipIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto clips = tavorix::ClipIndex::decode(bytes);
    if (!clips)
        return 0;
    const auto encoded = tavorix::ClipIndex::encode(*clips);
    if (!encoded)
        std::abort();
    const auto again = tavorix::ClipIndex::decode(*encoded);
    if (!again || *again != *clips)
        std::abort();
    return 0;
}
