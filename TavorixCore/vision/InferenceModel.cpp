#include "vision/InferenceModel.h"

#include <xnnpack.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace tavorix {

namespace {

using Operation = ModelFile::Operation;

constexpr std::size_t slackFloats = (XNN_EXTRA_BYTES + sizeof(float) - 1) / sizeof(float);

bool initializeBackend() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = xnn_initialize(nullptr) == xnn_status_success; });
    return ready;
}

const char* operationName(Operation operation) {
    switch (operation) {
        case Operation::add:
            return "ADD";
        case Operation::concatenation:
            return "CONCATENATION";
        case Operation::conv2d:
            return "CONV_2D";
        case Operation::depthwiseConv2d:
            return "DEPTHWISE_CONV_2D";
        case Operation::dequantize:
            return "DEQUANTIZE";
        case Operation::hardSwish:
            return "HARD_SWISH";
        case Operation::logistic:
            return "LOGISTIC";
        case Operation::maxPool2d:
            return "MAX_POOL_2D";
        case Operation::mean:
            return "MEAN";
        case Operation::mul:
            return "MUL";
        case Operation::pad:
            return "PAD";
        case Operation::relu:
            return "RELU";
        case Operation::relu6:
            return "RELU6";
        case Operation::reshape:
            return "RESHAPE";
        case Operation::resizeBilinear:
            return "RESIZE_BILINEAR";
        case Operation::transposeConvBias:
            return "Convolution2DTransposeBias";
    }
    return "?";
}

struct Range {
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
};

Range rangeOf(ModelFile::Activation activation) {
    switch (activation) {
        case ModelFile::Activation::none:
            return {};
        case ModelFile::Activation::relu:
            return {0, std::numeric_limits<float>::infinity()};
        case ModelFile::Activation::reluN1To1:
            return {-1, 1};
        case ModelFile::Activation::relu6:
            return {0, 6};
    }
    return {};
}

InferenceModel::Port makePort(const ModelFile::Tensor& tensor) {
    InferenceModel::Port port;
    port.name = tensor.name;
    port.shape = tensor.shape;
    port.elementCount = std::size_t(tensor.elementCount());
    port.storage.assign(port.elementCount + slackFloats, 0.0f);
    return port;
}

struct SubgraphDeleter {
    void operator()(xnn_subgraph* subgraph) const { xnn_delete_subgraph(subgraph); }
};

}  // namespace

// Translates the operators of a model into an XNNPACK subgraph, one at a time.
struct InferenceModel::Builder {
    struct Failure {
        std::string message;
    };

    const ModelFile& file;
    InferenceModel& model;
    std::unique_ptr<xnn_subgraph, SubgraphDeleter> subgraph;
    std::vector<uint32_t> values;     // XNNPACK value of each tensor
    std::vector<const float*> fixed;  // constant float contents of each tensor
    std::vector<std::optional<std::vector<std::size_t>>> shapes;  // where XNNPACK's shape differs
    std::vector<std::size_t> deferred;  // operators done after the run (concatenations)
    std::string what;                   // the operator being translated, for messages

    [[noreturn]] void fail(const std::string& message) const { throw Failure{message}; }

    void check(xnn_status status) const {
        if (status != xnn_status_success) {
            fail(what + ": a számítómotor elutasította (" + std::to_string(int(status)) + ")");
        }
    }

    const ModelFile::Tensor& tensor(int32_t index) const {
        if (index < 0)
            fail(what + ": hiányzik egy bemenete");
        return file.tensors[std::size_t(index)];
    }

    const ModelFile::Tensor& tensorOfRank(int32_t index, std::size_t rank) const {
        const ModelFile::Tensor& t = tensor(index);
        if (t.shape.size() != rank) {
            fail(what + ": a(z) „" + t.name + "” tenzor " + std::to_string(rank) +
                 " dimenziós kellene legyen");
        }
        return t;
    }

    std::vector<int32_t> integersOf(int32_t index) const {
        const ModelFile::Tensor& t = tensor(index);
        if (t.type != ModelFile::ElementType::int32 || !t.isConstant()) {
            fail(what + ": a(z) „" + t.name + "” tenzor állandó egészeket kellene tartalmazzon");
        }
        return t.integers();
    }

    std::vector<std::size_t> dimensions(int32_t index) const {
        if (shapes[std::size_t(index)])
            return *shapes[std::size_t(index)];
        const auto& shape = tensor(index).shape;
        return std::vector<std::size_t>(shape.begin(), shape.end());
    }

    // The XNNPACK value of a tensor, defined on first use: static for weights, internal for
    // intermediate results.
    uint32_t value(int32_t index) {
        if (values[std::size_t(index)] != XNN_INVALID_VALUE_ID)
            return values[std::size_t(index)];
        const ModelFile::Tensor& t = tensor(index);
        const float* data = fixed[std::size_t(index)];
        if (!data && (t.isConstant() || t.type != ModelFile::ElementType::float32)) {
            fail(what + ": a(z) „" + t.name + "” tenzor nem lebegőpontos");
        }
        const std::vector<std::size_t> dims = dimensions(index);
        uint32_t id = XNN_INVALID_VALUE_ID;
        check(xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(),
                                      data, XNN_INVALID_VALUE_ID, 0, &id));
        values[std::size_t(index)] = id;
        return id;
    }

    uint32_t staticValue(std::vector<float> data, std::size_t count) {
        data.resize(std::max(data.size(), count));
        model.constants_.push_back(std::move(data));
        const std::size_t dims[1] = {count};
        uint32_t id = XNN_INVALID_VALUE_ID;
        check(xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, 1, dims,
                                      model.constants_.back().data(), XNN_INVALID_VALUE_ID, 0,
                                      &id));
        return id;
    }

    uint32_t biasValue(const ModelFile::Operator& op, std::size_t channels) {
        if (op.inputs.size() > 2 && op.inputs[2] >= 0)
            return value(op.inputs[2]);
        return staticValue({}, channels);
    }

    void prepareConstants() {
        for (std::size_t i = 0; i < file.tensors.size(); ++i) {
            const ModelFile::Tensor& t = file.tensors[i];
            if (t.isConstant() && t.type == ModelFile::ElementType::float32) {
                model.constants_.push_back(t.floats());
                model.constants_.back().resize(t.data.size() / 4 + slackFloats);
                fixed[i] = model.constants_.back().data();
            }
        }
        for (const ModelFile::Operator& op : file.operators) {
            if (op.operation != Operation::dequantize)
                continue;
            what = operationName(op.operation);
            const ModelFile::Tensor& source = tensor(op.inputs[0]);
            const ModelFile::Tensor& target = tensor(op.outputs[0]);
            if (!source.isConstant() || source.type == ModelFile::ElementType::int32 ||
                source.elementCount() != target.elementCount()) {
                fail("DEQUANTIZE: csak állandó lebegőpontos bemenettel támogatott");
            }
            model.constants_.push_back(source.floats());
            model.constants_.back().resize(std::size_t(source.elementCount()) + slackFloats);
            fixed[std::size_t(op.outputs[0])] = model.constants_.back().data();
        }
    }

    bool consumed(int32_t index) const {
        for (const auto& op : file.operators) {
            if (std::find(op.inputs.begin(), op.inputs.end(), index) != op.inputs.end())
                return true;
        }
        return false;
    }

    // Concatenations of model outputs run after the backend (this XNNPACK has none); their
    // parts become outputs of the runtime.
    std::vector<int32_t> planConcatenations() {
        std::vector<int32_t> runtimeOutputs;
        for (std::size_t k = 0; k < file.operators.size(); ++k) {
            const ModelFile::Operator& op = file.operators[k];
            if (op.operation != Operation::concatenation)
                continue;
            what = "a(z) " + std::to_string(k) + ". művelet (CONCATENATION)";
            const int32_t out = op.outputs[0];
            const auto outputPosition = std::find(file.outputs.begin(), file.outputs.end(), out);
            if (outputPosition == file.outputs.end() || consumed(out)) {
                fail(what + ": csak a modell kimenetén támogatott");
            }
            const auto& outShape = tensor(out).shape;
            const int32_t rank = int32_t(outShape.size());
            const int32_t axis = op.axis < 0 ? op.axis + rank : op.axis;
            if (axis < 0 || axis >= rank || op.activation != ModelFile::Activation::none) {
                fail(what + ": hibás tengely vagy aktiváció");
            }
            int64_t total = 0;
            Concatenation concatenation;
            concatenation.axis = std::size_t(axis);
            concatenation.output = std::size_t(outputPosition - file.outputs.begin());
            for (int32_t part : op.inputs) {
                const auto& shape = tensor(part).shape;
                if (shape.size() != outShape.size())
                    fail(what + ": eltérő dimenziószám");
                for (int32_t d = 0; d < rank; ++d) {
                    if (d != axis && shape[std::size_t(d)] != outShape[std::size_t(d)]) {
                        fail(what + ": a részek alakja nem illik össze");
                    }
                }
                total += shape[std::size_t(axis)];
                concatenation.parts.push_back(model.parts_.size());
                model.parts_.push_back(makePort(tensor(part)));
                runtimeOutputs.push_back(part);
            }
            if (total != outShape[std::size_t(axis)])
                fail(what + ": a részek hossza nem egyezik");
            model.concatenations_.push_back(std::move(concatenation));
            deferred.push_back(k);
        }
        return runtimeOutputs;
    }

    void defineExternal(int32_t index, uint32_t id, uint32_t flags) {
        const ModelFile::Tensor& t = tensor(index);
        if (t.type != ModelFile::ElementType::float32 || t.isConstant()) {
            fail("a(z) „" + t.name + "” be- vagy kimenet nem lebegőpontos");
        }
        if (values[std::size_t(index)] != XNN_INVALID_VALUE_ID) {
            fail("a(z) „" + t.name + "” tenzor kétszer szerepel be- vagy kimenetként");
        }
        const std::vector<std::size_t> dims = dimensions(index);
        uint32_t defined = XNN_INVALID_VALUE_ID;
        check(xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(),
                                      nullptr, id, flags, &defined));
        values[std::size_t(index)] = defined;
    }

    void translate(const ModelFile::Operator& op) {
        const int32_t in = op.inputs.empty() ? -1 : op.inputs[0];
        const int32_t out = op.outputs[0];
        const Range range = rangeOf(op.activation);
        xnn_subgraph_t graph = subgraph.get();
        switch (op.operation) {
            case Operation::conv2d: {
                const auto& input = tensorOfRank(in, 4);
                const auto& filter = tensorOfRank(op.inputs[1], 4);
                tensorOfRank(out, 4);
                const std::size_t outChannels = std::size_t(filter.shape[0]);
                const std::size_t groupInput = std::size_t(filter.shape[3]);
                const std::size_t channels = std::size_t(input.shape[3]);
                if (channels % groupInput != 0 || outChannels % (channels / groupInput) != 0) {
                    fail(what + ": a szűrő csatornái nem illenek a bemenethez");
                }
                const uint32_t groups = uint32_t(channels / groupInput);
                const bool same = op.padding == ModelFile::Padding::same;
                const uint32_t bias = biasValue(op, outChannels);
                check(xnn_define_convolution_2d(
                    graph, 0, 0, 0, 0, uint32_t(filter.shape[1]), uint32_t(filter.shape[2]),
                    uint32_t(op.strideHeight), uint32_t(op.strideWidth),
                    uint32_t(op.dilationHeight), uint32_t(op.dilationWidth), groups, groupInput,
                    outChannels / groups, range.min, range.max, value(in), value(op.inputs[1]),
                    bias, value(out), same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0));
                break;
            }
            case Operation::depthwiseConv2d: {
                const auto& input = tensorOfRank(in, 4);
                const auto& filter = tensorOfRank(op.inputs[1], 4);
                tensorOfRank(out, 4);
                const std::size_t channels = std::size_t(input.shape[3]);
                const std::size_t outChannels = std::size_t(filter.shape[3]);
                if (filter.shape[0] != 1 || outChannels % channels != 0) {
                    fail(what + ": a szűrő csatornái nem illenek a bemenethez");
                }
                const uint32_t multiplier = uint32_t(outChannels / channels);
                if (op.depthMultiplier != 0 && uint32_t(op.depthMultiplier) != multiplier) {
                    fail(what + ": hibás csatornaszorzó");
                }
                const bool same = op.padding == ModelFile::Padding::same;
                const uint32_t bias = biasValue(op, outChannels);
                check(xnn_define_depthwise_convolution_2d(
                    graph, 0, 0, 0, 0, uint32_t(filter.shape[1]), uint32_t(filter.shape[2]),
                    uint32_t(op.strideHeight), uint32_t(op.strideWidth),
                    uint32_t(op.dilationHeight), uint32_t(op.dilationWidth), multiplier, channels,
                    range.min, range.max, value(in), value(op.inputs[1]), bias, value(out),
                    same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0));
                break;
            }
            case Operation::transposeConvBias: {
                const auto& input = tensorOfRank(in, 4);
                const auto& filter = tensorOfRank(op.inputs[1], 4);
                const auto& output = tensorOfRank(out, 4);
                if (filter.shape[3] != input.shape[3] || filter.shape[0] != output.shape[3]) {
                    fail(what + ": a szűrő csatornái nem illenek a bemenethez");
                }
                uint32_t padding[2][2] = {{0, 0}, {0, 0}};  // [height, width][before, after]
                uint32_t adjustment[2] = {0, 0};
                const int32_t stride[2] = {op.strideHeight, op.strideWidth};
                for (int axis = 0; axis < 2; ++axis) {
                    const int64_t inSize = input.shape[std::size_t(1 + axis)];
                    const int64_t kernel = filter.shape[std::size_t(1 + axis)];
                    const int64_t outSize = output.shape[std::size_t(1 + axis)];
                    const int64_t full = (inSize - 1) * stride[axis] + kernel;
                    int64_t total = 0;
                    if (op.padding == ModelFile::Padding::same) {
                        total = std::max<int64_t>(0, full - outSize);
                    }
                    const int64_t extra = outSize - (full - total);
                    if (extra < 0 || extra >= stride[axis])
                        fail(what + ": hibás kimeneti méret");
                    padding[axis][0] = uint32_t(total / 2);
                    padding[axis][1] = uint32_t(total - total / 2);
                    adjustment[axis] = uint32_t(extra);
                }
                const std::size_t outChannels = std::size_t(filter.shape[0]);
                check(xnn_define_deconvolution_2d(
                    graph, padding[0][0], padding[1][1], padding[0][1], padding[1][0],
                    adjustment[0], adjustment[1], uint32_t(filter.shape[1]),
                    uint32_t(filter.shape[2]), uint32_t(op.strideHeight), uint32_t(op.strideWidth),
                    1, 1, 1, std::size_t(input.shape[3]), outChannels, range.min, range.max,
                    value(in), value(op.inputs[1]), biasValue(op, outChannels), value(out), 0));
                break;
            }
            case Operation::maxPool2d:
                tensorOfRank(in, 4);
                tensorOfRank(out, 4);
                check(xnn_define_max_pooling_2d(
                    graph, 0, 0, 0, 0, uint32_t(op.filterHeight), uint32_t(op.filterWidth),
                    uint32_t(op.strideHeight), uint32_t(op.strideWidth), 1, 1, range.min, range.max,
                    value(in), value(out),
                    op.padding == ModelFile::Padding::same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0));
                break;
            case Operation::mean: {
                const auto& input = tensorOfRank(in, 4);
                std::vector<int32_t> axes = integersOf(op.inputs[1]);
                std::sort(axes.begin(), axes.end());
                if (axes != std::vector<int32_t>{1, 2}) {
                    fail(what + ": csak a magasság és a szélesség átlaga támogatott");
                }
                const auto& output = tensor(out);
                if (output.elementCount() != int64_t(input.shape[0]) * input.shape[3]) {
                    fail(what + ": hibás kimeneti méret");
                }
                shapes[std::size_t(out)] = std::vector<std::size_t>{std::size_t(input.shape[0]), 1,
                                                                    1, std::size_t(input.shape[3])};
                check(xnn_define_global_average_pooling_2d(graph, range.min, range.max, value(in),
                                                           value(out), 0));
                break;
            }
            case Operation::add:
                check(xnn_define_add2(graph, range.min, range.max, value(in), value(op.inputs[1]),
                                      value(out), 0));
                break;
            case Operation::mul:
                check(xnn_define_multiply2(graph, range.min, range.max, value(in),
                                           value(op.inputs[1]), value(out), 0));
                break;
            case Operation::relu:
                check(xnn_define_clamp(graph, 0, std::numeric_limits<float>::infinity(), value(in),
                                       value(out), 0));
                break;
            case Operation::relu6:
                check(xnn_define_clamp(graph, 0, 6, value(in), value(out), 0));
                break;
            case Operation::hardSwish:
                check(xnn_define_hardswish(graph, value(in), value(out), 0));
                break;
            case Operation::logistic:
                check(xnn_define_sigmoid(graph, value(in), value(out), 0));
                break;
            case Operation::pad: {
                const auto& input = tensor(in);
                const std::vector<int32_t> paddings = integersOf(op.inputs[1]);
                if (paddings.size() != 2 * input.shape.size())
                    fail(what + ": hibás kitöltés");
                std::vector<std::size_t> before, after;
                for (std::size_t d = 0; d < input.shape.size(); ++d) {
                    if (paddings[2 * d] < 0 || paddings[2 * d + 1] < 0) {
                        fail(what + ": negatív kitöltés");
                    }
                    before.push_back(std::size_t(paddings[2 * d]));
                    after.push_back(std::size_t(paddings[2 * d + 1]));
                }
                check(xnn_define_static_constant_pad(graph, before.data(), after.data(), 0.0f,
                                                     value(in), value(out), 0));
                break;
            }
            case Operation::reshape: {
                if (tensor(in).elementCount() != tensor(out).elementCount()) {
                    fail(what + ": az elemek száma nem egyezik");
                }
                const std::vector<std::size_t> shape = dimensions(out);
                check(xnn_define_static_reshape(graph, shape.size(), shape.data(), value(in),
                                                value(out), 0));
                break;
            }
            case Operation::resizeBilinear: {
                tensorOfRank(in, 4);
                const auto& output = tensorOfRank(out, 4);
                if (op.alignCorners && op.halfPixelCenters)
                    fail(what + ": ellentmondó beállítások");
                const uint32_t flags = op.alignCorners       ? XNN_FLAG_ALIGN_CORNERS
                                       : op.halfPixelCenters ? 0
                                                             : XNN_FLAG_TENSORFLOW_LEGACY_MODE;
                check(xnn_define_static_resize_bilinear_2d(graph, std::size_t(output.shape[1]),
                                                           std::size_t(output.shape[2]), value(in),
                                                           value(out), flags));
                break;
            }
            case Operation::dequantize:
            case Operation::concatenation:
                break;
        }
    }

    void build() {
        if (!initializeBackend())
            fail("a számítómotor nem indítható ezen a processzoron");
        values.assign(file.tensors.size(), XNN_INVALID_VALUE_ID);
        fixed.assign(file.tensors.size(), nullptr);
        shapes.assign(file.tensors.size(), std::nullopt);
        prepareConstants();

        const std::vector<int32_t> runtimeOutputs = planConcatenations();
        std::vector<std::pair<std::size_t, int32_t>> directOutputs;  // (port, tensor)
        for (int32_t out : file.outputs) {
            if (std::find(runtimeOutputs.begin(), runtimeOutputs.end(), out) !=
                runtimeOutputs.end()) {
                fail("a(z) „" + tensor(out).name + "” kimenet egy összefűzés része is");
            }
            const bool concatenated = std::any_of(deferred.begin(), deferred.end(), [&](auto k) {
                return file.operators[k].outputs[0] == out;
            });
            if (!concatenated)
                directOutputs.emplace_back(model.outputs_.size(), out);
            model.outputs_.push_back(makePort(tensor(out)));
        }
        const std::size_t externalCount =
            file.inputs.size() + directOutputs.size() + runtimeOutputs.size();

        xnn_subgraph_t raw = nullptr;
        what = "a modell";
        check(xnn_create_subgraph(uint32_t(externalCount), 0, &raw));
        subgraph.reset(raw);

        uint32_t id = 0;
        for (int32_t in : file.inputs) {
            model.inputs_.push_back(makePort(tensor(in)));
            defineExternal(in, id++, XNN_VALUE_FLAG_EXTERNAL_INPUT);
        }
        for (const auto& [port, out] : directOutputs) {
            defineExternal(out, id++, XNN_VALUE_FLAG_EXTERNAL_OUTPUT);
        }
        for (int32_t part : runtimeOutputs)
            defineExternal(part, id++, XNN_VALUE_FLAG_EXTERNAL_OUTPUT);

        for (std::size_t k = 0; k < file.operators.size(); ++k) {
            what = "a(z) " + std::to_string(k) + ". művelet (" +
                   operationName(file.operators[k].operation) + ")";
            if (std::find(deferred.begin(), deferred.end(), k) != deferred.end())
                continue;
            translate(file.operators[k]);
        }

        what = "a modell";
        xnn_runtime_t runtime = nullptr;
        check(xnn_create_runtime_v2(subgraph.get(), nullptr, 0, &runtime));
        model.runtime_ = runtime;

        std::vector<xnn_external_value> external;
        id = 0;
        for (Port& port : model.inputs_)
            external.push_back({id++, port.storage.data()});
        for (const auto& [port, out] : directOutputs) {
            external.push_back({id++, model.outputs_[port].storage.data()});
        }
        for (Port& port : model.parts_)
            external.push_back({id++, port.storage.data()});
        check(xnn_setup_runtime(runtime, external.size(), external.data()));
    }
};

Result<std::unique_ptr<InferenceModel>, std::string> InferenceModel::create(const ModelFile& file) {
    std::unique_ptr<InferenceModel> model(new InferenceModel);
    Builder builder{file, *model, nullptr, {}, {}, {}, {}, {}};
    try {
        builder.build();
    } catch (const Builder::Failure& failure) {
        return failure.message;
    }
    return model;
}

InferenceModel::~InferenceModel() {
    if (runtime_)
        xnn_delete_runtime(runtime_);
}

bool InferenceModel::run() {
    if (xnn_invoke_runtime(runtime_) != xnn_status_success)
        return false;
    for (const Concatenation& concatenation : concatenations_)
        concatenate(concatenation);
    return true;
}

void InferenceModel::concatenate(const Concatenation& concatenation) {
    Port& target = outputs_[concatenation.output];
    std::size_t outer = 1;
    for (std::size_t d = 0; d < concatenation.axis; ++d)
        outer *= std::size_t(target.shape[d]);
    float* destination = target.storage.data();
    for (std::size_t o = 0; o < outer; ++o) {
        for (std::size_t part : concatenation.parts) {
            const Port& source = parts_[part];
            const std::size_t inner = source.elementCount / outer;
            std::memcpy(destination, source.storage.data() + o * inner, inner * sizeof(float));
            destination += inner;
        }
    }
}

}  // namespace tavorix
