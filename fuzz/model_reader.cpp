// Feeds arbitrary bytes to the model file reader: it must refuse or accept, never crash or
// read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vision/ModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const auto model = tavorix::ModelFile::read(bytes);
    if (model) {
        for (const auto& tensor : model->tensors) {
            if (tensor.type == tavorix::ModelFile::ElementType::int32) {
                tensor.integers();
            } else {
                tensor.floats();
            }
        }
    }
    return 0;
}
