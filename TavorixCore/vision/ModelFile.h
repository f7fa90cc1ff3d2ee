#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace tavorix {

// A neural-network model read from a TFLite file (schema version 3): the tensors of its main
// subgraph with their constant contents, and its operators in execution order. Reading checks
// every offset, index and size against the file, so a damaged file is refused with a message
// and never read out of bounds; an operator outside the set the inference backend runs is
// refused by name.
class ModelFile {
public:
    // The tensor element types of the file format (their codes in the file).
    enum class ElementType : int8_t { float32 = 0, float16 = 1, int32 = 2 };

    struct Tensor {
        std::string name;
        std::vector<int32_t> shape;
        ElementType type = ElementType::float32;
        std::vector<uint8_t> data;  // constant contents (little-endian); empty when computed

        bool isConstant() const { return !data.empty(); }
        int64_t elementCount() const;
        std::vector<float> floats() const;      // float32 or float16 contents as float32
        std::vector<int32_t> integers() const;  // int32 contents
    };

    enum class Operation {
        add,
        concatenation,
        conv2d,
        depthwiseConv2d,
        dequantize,
        hardSwish,
        logistic,
        maxPool2d,
        mean,
        mul,
        pad,
        relu,
        relu6,
        reshape,
        resizeBilinear,
        transposeConvBias,  // the custom "Convolution2DTransposeBias"
    };
    enum class Padding { same, valid };
    enum class Activation { none, relu, reluN1To1, relu6 };

    struct Operator {
        Operation operation = Operation::add;
        std::vector<int32_t> inputs;   // tensor indices; -1 is an absent optional input
        std::vector<int32_t> outputs;  // tensor indices
        Padding padding = Padding::same;
        Activation activation = Activation::none;
        int32_t strideWidth = 1, strideHeight = 1;
        int32_t dilationWidth = 1, dilationHeight = 1;
        int32_t filterWidth = 0, filterHeight = 0;  // pooling
        int32_t depthMultiplier = 0;
        int32_t axis = 0;                                     // concatenation
        bool keepDims = false;                                // mean
        bool alignCorners = false, halfPixelCenters = false;  // resize
    };

    // Reads a model from the bytes of a file.
    static Result<ModelFile, std::string> read(std::span<const uint8_t> bytes);
    // Reads a model file; a missing or unreadable file is an error naming it.
    static Result<ModelFile, std::string> load(const std::filesystem::path& path);

    // The name the file format gives a built-in operator code ("CONV_2D").
    static std::string operatorName(int32_t builtinCode);

    uint32_t version = 0;
    std::vector<Tensor> tensors;
    std::vector<Operator> operators;
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
};

}  // namespace tavorix
