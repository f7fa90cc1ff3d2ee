#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "vision/ModelFile.h"

struct xnn_runtime;

namespace tavorix {

// A model ready to run on the CPU (XNNPACK), on the calling thread only: one instance per
// pipeline. Weights are converted to 32-bit floats when the model is made; concatenations of
// the model's outputs are done here after the run.
// Queue: the queue of the pipeline that owns it.
class InferenceModel {
public:
    // A float tensor with its shape, owned by the model; its storage never moves.
    struct Port {
        std::string name;
        std::vector<int32_t> shape;
        std::size_t elementCount = 0;
        std::vector<float> storage;  // elementCount values and the slack the backend may read

        std::span<float> values() { return {storage.data(), elementCount}; }
        std::span<const float> values() const { return {storage.data(), elementCount}; }
    };

    // None of the model's operators is left out: an operator or shape the backend cannot run
    // is an error naming it.
    static Result<std::unique_ptr<InferenceModel>, std::string> create(const ModelFile& model);
    ~InferenceModel();
    InferenceModel(const InferenceModel&) = delete;
    InferenceModel& operator=(const InferenceModel&) = delete;

    std::size_t inputCount() const { return inputs_.size(); }
    std::size_t outputCount() const { return outputs_.size(); }
    // Fill before run(); the element count is that of the shape.
    Port& input(std::size_t index) { return inputs_[index]; }
    const Port& output(std::size_t index) const { return outputs_[index]; }

    // Computes the outputs from the inputs; false when the backend fails.
    bool run();

private:
    struct Builder;
    struct Concatenation {
        std::vector<std::size_t> parts;  // indices into parts_
        std::size_t output = 0;          // index into outputs_
        std::size_t axis = 0;
    };

    InferenceModel() = default;
    void concatenate(const Concatenation& concatenation);

    xnn_runtime* runtime_ = nullptr;
    std::vector<Port> inputs_;
    std::vector<Port> outputs_;
    std::vector<Port> parts_;  // outputs of the runtime that are concatenated afterwards
    std::vector<Concatenation> concatenations_;
    std::vector<std::vector<float>> constants_;  // weights the runtime reads during its life
};

}  // namespace tavorix
