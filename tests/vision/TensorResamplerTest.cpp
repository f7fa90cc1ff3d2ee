#include "vision/TensorResampler.h"

#include <gtest/gtest.h>

#include <numeric>

#include "VisionTestData.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

TEST(TensorResamplerTest, ChannelsComeOutAsRedGreenBlueInTheRequestedRange) {
    TensorResampler resampler(4, 2, -1.0f, 1.0f);
    std::vector<float> tensor(4 * 2 * 3);
    ASSERT_TRUE(resampler.resample(fakes::solidBuffer(40, 30, QColor(255, 0, 51)),
                                   resampler.stretched(), tensor));
    for (std::size_t i = 0; i < tensor.size(); i += 3) {
        EXPECT_NEAR(tensor[i], 1.0f, 1e-5);
        EXPECT_NEAR(tensor[i + 1], -1.0f, 1e-5);
        EXPECT_NEAR(tensor[i + 2], -0.6f, 1e-5);
    }
}

TEST(TensorResamplerTest, ShrinkingAveragesEverySourcePixel) {
    // Alternating black and white columns: a point sampler would see only one of them.
    PixelBuffer frame = fakes::solidBuffer(30, 9, QColor(0, 0, 0));
    for (int y = 0; y < 9; ++y) {
        for (int x = 1; x < 30; x += 2)
            std::fill_n(frame.row(y) + 4 * x, 3, uint8_t(255));
    }
    TensorResampler resampler(2, 1, 0.0f, 1.0f);
    std::vector<float> tensor(2 * 3);
    ASSERT_TRUE(resampler.resample(frame, resampler.stretched(), tensor));
    // 15 source columns per output: 7 or 8 of them white.
    EXPECT_NEAR(tensor[0], 7.0f / 15, 1e-5);
    EXPECT_NEAR(tensor[3], 8.0f / 15, 1e-5);
}

TEST(TensorResamplerTest, WeightsOfEveryOutputSumToOne) {
    for (auto [source, output] : {std::pair{1920, 256}, {1080, 144}, {7, 3}, {2, 5}, {1, 4}}) {
        const auto taps = TensorResampler::Taps::make(source, output);
        for (int j = 0; j < output; ++j) {
            const float sum = std::accumulate(taps.weights.begin() + taps.offset[j],
                                              taps.weights.begin() + taps.offset[j + 1], 0.0f);
            EXPECT_NEAR(sum, 1.0f, 1e-5) << source << "→" << output << " at " << j;
            const int last = taps.first[j] + taps.offset[j + 1] - taps.offset[j] - 1;
            EXPECT_GE(taps.first[j], 0);
            EXPECT_LT(last, source);
        }
    }
}

TEST(TensorResamplerTest, FittedFrameIsLetterboxedWithBlack) {
    TensorResampler resampler(128, 128, -1.0f, 1.0f);
    const auto placement = resampler.fitted(1920, 1080);
    EXPECT_EQ(placement.x, 0);
    EXPECT_EQ(placement.width, 128);
    EXPECT_EQ(placement.height, 72);
    EXPECT_EQ(placement.y, 28);
    std::vector<float> tensor(128 * 128 * 3);
    ASSERT_TRUE(resampler.resample(fakes::solidBuffer(1920, 1080, QColor(255, 255, 255)), placement,
                                   tensor));
    EXPECT_EQ(tensor[0], -1.0f);                           // top band
    EXPECT_NEAR(tensor[(64 * 128 + 64) * 3], 1.0f, 1e-5);  // middle
    EXPECT_EQ(tensor.back(), -1.0f);                       // bottom band
}

TEST(TensorResamplerTest, RefusesFramesItCannotRead) {
    TensorResampler resampler(4, 4, 0.0f, 1.0f);
    std::vector<float> tensor(4 * 4 * 3);
    EXPECT_FALSE(resampler.resample(PixelBuffer(), resampler.stretched(), tensor));
    const auto grey = *PixelBuffer::create(8, 8, PixelBuffer::Format::OneComponent8);
    EXPECT_FALSE(resampler.resample(grey, resampler.stretched(), tensor));
    EXPECT_FALSE(
        resampler.resample(fakes::solidBuffer(8, 8, QColor(0, 0, 0)), {2, 0, 4, 4}, tensor));
}

}  // namespace
}  // namespace tavorix
