#include "vision/ModelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include <unistd.h>

#include "VisionTestData.h"
#include "vision/ModelLocator.h"

namespace tavorix {
namespace {

using testing::modelPath;
using testing::readBytes;

struct ModelShapes {
    const char* file;
    std::vector<std::pair<std::string, std::vector<int32_t>>> inputs;
    std::vector<std::pair<std::string, std::vector<int32_t>>> outputs;
};

class ModelFileRealModelsTest : public ::testing::TestWithParam<ModelShapes> {};

TEST_P(ModelFileRealModelsTest, ReadsInputAndOutputShapes) {
    const ModelShapes& expected = GetParam();
    const auto model = ModelFile::load(modelPath(expected.file));
    ASSERT_TRUE(model) << model.error();
    EXPECT_EQ(model->version, 3u);
    ASSERT_EQ(model->inputs.size(), expected.inputs.size());
    for (std::size_t i = 0; i < expected.inputs.size(); ++i) {
        const auto& tensor = model->tensors[std::size_t(model->inputs[i])];
        EXPECT_EQ(tensor.name, expected.inputs[i].first);
        EXPECT_EQ(tensor.shape, expected.inputs[i].second);
        EXPECT_EQ(tensor.type, ModelFile::ElementType::float32);
    }
    ASSERT_EQ(model->outputs.size(), expected.outputs.size());
    for (std::size_t i = 0; i < expected.outputs.size(); ++i) {
        const auto& tensor = model->tensors[std::size_t(model->outputs[i])];
        EXPECT_EQ(tensor.name, expected.outputs[i].first);
        EXPECT_EQ(tensor.shape, expected.outputs[i].second);
    }
}

TEST_P(ModelFileRealModelsTest, WeightsAreHalfFloatConstantsBehindDequantize) {
    const auto model = ModelFile::load(modelPath(GetParam().file));
    ASSERT_TRUE(model) << model.error();
    int dequantized = 0;
    for (const auto& op : model->operators) {
        if (op.operation != ModelFile::Operation::dequantize)
            continue;
        const auto& source = model->tensors[std::size_t(op.inputs[0])];
        EXPECT_TRUE(source.isConstant());
        EXPECT_EQ(source.type, ModelFile::ElementType::float16);
        const std::vector<float> values = source.floats();
        EXPECT_EQ(int64_t(values.size()), source.elementCount());
        EXPECT_TRUE(std::all_of(values.begin(), values.end(),
                                [](float v) { return std::isfinite(v) && std::abs(v) < 1000; }));
        ++dequantized;
    }
    EXPECT_GT(dequantized, 10);
}

INSTANTIATE_TEST_SUITE_P(
    BothModels, ModelFileRealModelsTest,
    ::testing::Values(ModelShapes{ModelLocator::segmentationModel,
                                  {{"input_1", {1, 144, 256, 3}}},
                                  {{"segment_back", {1, 144, 256, 1}}}},
                      ModelShapes{ModelLocator::faceDetectionModel,
                                  {{"input", {1, 128, 128, 3}}},
                                  {{"regressors", {1, 896, 16}}, {"classificators", {1, 896, 1}}}}),
    [](const auto& info) { return info.index == 0 ? "Segmentation" : "FaceDetection"; });

TEST(ModelFileTest, HalfFloatsConvertExactly) {
    ModelFile::Tensor tensor;
    tensor.type = ModelFile::ElementType::float16;
    tensor.shape = {6};
    const uint16_t halves[6] = {0x3C00, 0xC000, 0x0001, 0x7BFF, 0x3555, 0x8000};
    tensor.data.resize(sizeof(halves));
    std::memcpy(tensor.data.data(), halves, sizeof(halves));
    const std::vector<float> values = tensor.floats();
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], -2.0f);
    EXPECT_EQ(values[2], std::ldexp(1.0f, -24));
    EXPECT_EQ(values[3], 65504.0f);
    EXPECT_NEAR(values[4], 1.0f / 3, 1e-4);
    EXPECT_TRUE(std::signbit(values[5]));
}

// The position of `text` in bytes (it must be there).
std::size_t find(const std::vector<uint8_t>& bytes, const std::string& text) {
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(at, bytes.end()) << text;
    return std::size_t(at - bytes.begin());
}

class ModelFileDamagedTest : public ::testing::Test {
protected:
    std::vector<uint8_t> bytes = readBytes(modelPath(ModelLocator::segmentationModel));

    std::string errorOf(const std::vector<uint8_t>& damaged) {
        const auto model = ModelFile::read(damaged);
        EXPECT_FALSE(model);
        return model ? std::string() : model.error();
    }
};

TEST_F(ModelFileDamagedTest, TruncatedFileIsRefused) {
    ASSERT_GT(bytes.size(), 1000u);
    for (std::size_t length :
         {std::size_t(0), std::size_t(4), std::size_t(7), std::size_t(8), std::size_t(64),
          std::size_t(1000), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + long(length));
        EXPECT_FALSE(errorOf(truncated).empty());
    }
}

TEST_F(ModelFileDamagedTest, WrongMagicIsRefused) {
    bytes[4] = 'X';
    EXPECT_NE(errorOf(bytes).find("TFL3"), std::string::npos);
}

TEST_F(ModelFileDamagedTest, RootOffsetOutsideTheFileIsRefused) {
    const uint32_t huge = 0x7ffffff0;
    std::memcpy(bytes.data(), &huge, 4);
    EXPECT_NE(errorOf(bytes).find("határán kívül"), std::string::npos);
}

TEST_F(ModelFileDamagedTest, TensorNameRunningOutOfTheFileNamesTheTensor) {
    // The tensor's name: a string of 12 bytes.
    const std::size_t name = find(bytes, std::string("\x0c\0\0\0segment_back", 16));
    const uint32_t length = 0x40000000;
    std::memcpy(bytes.data() + name, &length, 4);
    const std::string error = errorOf(bytes);
    EXPECT_NE(error.find("tenzor"), std::string::npos) << error;
    EXPECT_NE(error.find("határán kívül"), std::string::npos) << error;
}

TEST_F(ModelFileDamagedTest, UnknownCustomOperatorIsNamed) {
    const std::size_t name = find(bytes, "Convolution2DTransposeBias");
    bytes[name + 25] = 'X';
    EXPECT_EQ(errorOf(bytes), "nem támogatott egyedi művelet: Convolution2DTransposeBiaX");
}

TEST_F(ModelFileDamagedTest, RandomDamageNeverCrashes) {
    std::mt19937 random(12345);
    int refused = 0;
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::vector<uint8_t> damaged = bytes;
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // The tables sit around the weights, mostly at the end of the file; hit both ends.
            const std::size_t at =
                random() % 2 ? random() % 4096 : damaged.size() - 1 - random() % 16384;
            damaged[at] = uint8_t(random());
        }
        const auto model = ModelFile::read(damaged);
        if (!model) {
            EXPECT_FALSE(model.error().empty());
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(ModelFileTest, MissingFileNamesThePath) {
    const auto model = ModelFile::load("/nonexistent/folder/model.tflite");
    ASSERT_FALSE(model);
    EXPECT_NE(model.error().find("/nonexistent/folder/model.tflite"), std::string::npos);
}

TEST(ModelFileTest, FileThatIsNotAModelIsRefusedWithItsPath) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tavorix-not-a-model-" + std::to_string(::getpid()) + ".tflite");
    std::ofstream(path) << "this is not a model file at all";
    const auto model = ModelFile::load(path);
    std::filesystem::remove(path);
    ASSERT_FALSE(model);
    EXPECT_NE(model.error().find(path.string()), std::string::npos) << model.error();
    EXPECT_NE(model.error().find("TFL3"), std::string::npos) << model.error();
}

}  // namespace
}  // namespace tavorix
