#include "vision/InferenceModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "VisionTestData.h"
#include "fakes/TestPictures.h"
#include "vision/ModelLocator.h"

namespace tavorix {
namespace {

using Operation = ModelFile::Operation;

template <class T>
void setBytes(ModelFile::Tensor& tensor, const std::vector<T>& values) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(values.data());
    tensor.data.assign(bytes, bytes + values.size() * sizeof(T));
}

// Builds small models tensor by tensor.
struct ModelMaker {
    ModelFile model;
    ModelMaker() { model.version = 3; }

    int32_t tensor(std::vector<int32_t> shape, std::vector<float> values = {}) {
        ModelFile::Tensor t;
        t.name = "t";
        t.name += std::to_string(model.tensors.size());
        t.shape = std::move(shape);
        setBytes(t, values);
        model.tensors.push_back(std::move(t));
        return int32_t(model.tensors.size() - 1);
    }
    int32_t halves(std::vector<int32_t> shape, std::vector<uint16_t> values) {
        const int32_t index = tensor(std::move(shape));
        auto& t = model.tensors[std::size_t(index)];
        t.type = ModelFile::ElementType::float16;
        setBytes(t, values);
        return index;
    }
    int32_t integers(std::vector<int32_t> values) {
        const int32_t index = tensor({int32_t(values.size())});
        auto& t = model.tensors[std::size_t(index)];
        t.type = ModelFile::ElementType::int32;
        setBytes(t, values);
        return index;
    }
    ModelFile::Operator& op(Operation operation, std::vector<int32_t> inputs, int32_t output) {
        ModelFile::Operator o;
        o.operation = operation;
        o.inputs = std::move(inputs);
        o.outputs = {output};
        model.operators.push_back(o);
        return model.operators.back();
    }
};

std::vector<float> runOnce(const ModelFile& file, const std::vector<float>& input,
                           std::size_t output = 0) {
    auto model = InferenceModel::create(file);
    EXPECT_TRUE(model) << model.error();
    if (!model)
        return {};
    auto values = (*model)->input(0).values();
    EXPECT_EQ(values.size(), input.size());
    std::copy(input.begin(), input.end(), values.begin());
    EXPECT_TRUE((*model)->run());
    const auto result = (*model)->output(output).values();
    return {result.begin(), result.end()};
}

struct ConcatenationCase {
    int32_t axis;
    std::vector<int32_t> outputShape;
    std::vector<float> expected;
};

class InferenceModelConcatenationTest : public ::testing::TestWithParam<ConcatenationCase> {};

TEST_P(InferenceModelConcatenationTest, OutputsAreJoinedAlongTheAxisAfterTheRun) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 2, 2});
    const int32_t a = m.tensor({1, 2, 2});
    const int32_t b = m.tensor({1, 2, 2});
    const int32_t out = m.tensor(GetParam().outputShape);
    m.op(Operation::relu, {x}, a);
    m.op(Operation::relu6, {x}, b);
    m.op(Operation::concatenation, {a, b}, out).axis = GetParam().axis;
    m.model.inputs = {x};
    m.model.outputs = {out};
    EXPECT_EQ(runOnce(m.model, {-1, 2, 7, -3}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, InferenceModelConcatenationTest,
    ::testing::Values(ConcatenationCase{1, {1, 4, 2}, {0, 2, 7, 0, 0, 2, 6, 0}},
                      ConcatenationCase{2, {1, 2, 4}, {0, 2, 0, 2, 7, 0, 6, 0}},
                      ConcatenationCase{-1, {1, 2, 4}, {0, 2, 0, 2, 7, 0, 6, 0}}),
    [](const auto& info) {
        const int32_t axis = info.param.axis;
        return axis < 0 ? "AxisFromTheEnd" : "Axis" + std::to_string(axis);
    });

TEST(InferenceModelTest, TransposedConvolutionWithBiasUpsamplesByItsStride) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 1, 1, 1});
    const int32_t filter = m.tensor({1, 2, 2, 1}, {1, 2, 3, 4});
    const int32_t bias = m.tensor({1}, {0.5f});
    const int32_t out = m.tensor({1, 2, 2, 1});
    auto& op = m.op(Operation::transposeConvBias, {x, filter, bias}, out);
    op.strideWidth = op.strideHeight = 2;
    m.model.inputs = {x};
    m.model.outputs = {out};
    EXPECT_EQ(runOnce(m.model, {2}), (std::vector<float>{2.5f, 4.5f, 6.5f, 8.5f}));
}

TEST(InferenceModelTest, HalfFloatWeightsAndFusedActivationAreApplied) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 1, 1, 2});
    // Filters (0.5, 0.25) and (4, 4) as half floats; bias 1 for both.
    const int32_t halfFilter = m.halves({2, 1, 1, 2}, {0x3800, 0x3400, 0x4400, 0x4400});
    const int32_t filter = m.tensor({2, 1, 1, 2});
    const int32_t bias = m.tensor({2}, {1, 1});
    const int32_t out = m.tensor({1, 1, 1, 2});
    m.op(Operation::dequantize, {halfFilter}, filter);
    auto& conv = m.op(Operation::conv2d, {x, filter, bias}, out);
    conv.activation = ModelFile::Activation::relu6;
    conv.padding = ModelFile::Padding::valid;
    m.model.inputs = {x};
    m.model.outputs = {out};
    EXPECT_EQ(runOnce(m.model, {1, 2}), (std::vector<float>{2, 6}));
}

TEST(InferenceModelTest, MeanOverHeightAndWidthAverages) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 2, 2, 2});
    const int32_t out = m.tensor({1, 1, 1, 2});
    m.op(Operation::mean, {x, m.integers({1, 2})}, out).keepDims = true;
    m.model.inputs = {x};
    m.model.outputs = {out};
    EXPECT_EQ(runOnce(m.model, {1, 10, 2, 20, 3, 30, 4, 40}), (std::vector<float>{2.5f, 25}));
}

TEST(InferenceModelTest, PadAddsZeroChannels) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 1, 2, 1});
    const int32_t out = m.tensor({1, 1, 2, 3});
    m.op(Operation::pad, {x, m.integers({0, 0, 0, 0, 0, 0, 0, 2})}, out);
    m.model.inputs = {x};
    m.model.outputs = {out};
    EXPECT_EQ(runOnce(m.model, {5, 7}), (std::vector<float>{5, 0, 0, 7, 0, 0}));
}

TEST(InferenceModelTest, ResizeBilinearUsesHalfPixelCentres) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 1, 2, 1});
    const int32_t out = m.tensor({1, 1, 4, 1});
    m.op(Operation::resizeBilinear, {x, m.integers({1, 4})}, out).halfPixelCenters = true;
    m.model.inputs = {x};
    m.model.outputs = {out};
    const std::vector<float> result = runOnce(m.model, {0, 1});
    const std::vector<float> expected = {0, 0.25f, 0.75f, 1};
    ASSERT_EQ(result.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(result[i], expected[i], 1e-6);
}

TEST(InferenceModelTest, ConcatenationInsideTheGraphIsRefusedByName) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 2});
    const int32_t a = m.tensor({1, 2});
    const int32_t joined = m.tensor({1, 4});
    const int32_t out = m.tensor({1, 4});
    m.op(Operation::relu, {x}, a);
    m.op(Operation::concatenation, {a, a}, joined).axis = 1;
    m.op(Operation::relu, {joined}, out);
    m.model.inputs = {x};
    m.model.outputs = {out};
    const auto model = InferenceModel::create(m.model);
    ASSERT_FALSE(model);
    EXPECT_NE(model.error().find("CONCATENATION"), std::string::npos) << model.error();
}

TEST(InferenceModelTest, MeanOverChannelsIsRefusedByName) {
    ModelMaker m;
    const int32_t x = m.tensor({1, 2, 2, 2});
    const int32_t out = m.tensor({1, 2, 2, 1});
    m.op(Operation::mean, {x, m.integers({3})}, out).keepDims = true;
    m.model.inputs = {x};
    m.model.outputs = {out};
    const auto model = InferenceModel::create(m.model);
    ASSERT_FALSE(model);
    EXPECT_NE(model.error().find("MEAN"), std::string::npos) << model.error();
}

TEST(InferenceModelTest, RealModelsRunWithTheirOutputShapes) {
    for (const char* name : {ModelLocator::segmentationModel, ModelLocator::faceDetectionModel}) {
        SCOPED_TRACE(name);
        const auto file = ModelFile::load(testing::modelPath(name));
        ASSERT_TRUE(file) << file.error();
        auto model = InferenceModel::create(*file);
        ASSERT_TRUE(model) << model.error();
        for (float& v : (*model)->input(0).values())
            v = 0.5f;
        ASSERT_TRUE((*model)->run());
        for (std::size_t i = 0; i < (*model)->outputCount(); ++i) {
            const auto& port = (*model)->output(i);
            const auto& tensor = file->tensors[std::size_t(file->outputs[i])];
            EXPECT_EQ(port.shape, tensor.shape);
            for (float v : port.values())
                ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace tavorix
