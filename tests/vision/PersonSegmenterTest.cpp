#include "vision/PersonSegmenter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "VisionTestData.h"
#include "fakes/TestPictures.h"
#include "vision/ModelLocator.h"

namespace tavorix {
namespace {

class PersonSegmenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = PersonSegmenter::create(testing::modelPath(ModelLocator::segmentationModel));
        ASSERT_TRUE(made) << made.error();
        segmenter = std::move(*made);
    }
    std::unique_ptr<PersonSegmenter> segmenter;
};

// The mean mask value over a rectangle of mask pixels.
double meanOver(const PixelBuffer& mask, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            sum += mask.row(y)[x];
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST_F(PersonSegmenterTest, MaskIsOneChannelAtTheModelSize) {
    const auto mask = segmenter->personMask(fakes::solidBuffer(1920, 1080, QColor(90, 120, 160)));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->format(), PixelBuffer::Format::OneComponent8);
    EXPECT_EQ(mask->width(), 256);
    EXPECT_EQ(mask->height(), 144);
}

TEST_F(PersonSegmenterTest, EmptyRoomHasNoPerson) {
    const auto mask = segmenter->personMask(fakes::solidBuffer(640, 360, QColor(200, 190, 170)));
    ASSERT_TRUE(mask);
    EXPECT_LT(meanOver(*mask, 0, 0, 256, 144), 10);
}

TEST_F(PersonSegmenterTest, FindsThePersonInAPortrait) {
    // 512 × 512: the astronaut's head and shoulders in the middle, the room in the top corners.
    const auto frame = testing::photo("astronaut.png");
    ASSERT_TRUE(frame) << "missing test photograph; run scripts/setup";
    const auto mask = segmenter->personMask(*frame);
    ASSERT_TRUE(mask);
    // Mask pixels: x = image x / 2, y = image y × 144 / 512.
    const auto at = [&](int imageX, int imageY) {
        return mask->row(imageY * 144 / 512)[imageX / 2];
    };
    for (auto [x, y] : {std::pair{225, 100}, {220, 200}, {200, 400}, {120, 330}, {300, 300}}) {
        EXPECT_GE(at(x, y), 128) << "person at " << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{5, 5}, {506, 5}, {100, 20}, {400, 20}}) {
        EXPECT_LT(at(x, y), 128) << "room at " << x << ", " << y;
    }
    EXPECT_GE(meanOver(*mask, 80, 40, 140, 100), 200);  // face and suit
}

TEST_F(PersonSegmenterTest, RepeatedFrameGivesTheSameMask) {
    const auto frame = testing::photo("astronaut.png");
    ASSERT_TRUE(frame);
    const auto first = segmenter->personMask(*frame);
    const auto second = segmenter->personMask(*frame);
    ASSERT_TRUE(first && second);
    int changed = 0;
    for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 256; ++x)
            changed += std::abs(first->row(y)[x] - second->row(y)[x]) > 1;
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(PersonSegmenterTest, PreviousFrameCarriesOverOnlyWhereTheNewOneIsUncertain) {
    EXPECT_FLOAT_EQ(PersonSegmenter::smoothed(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(PersonSegmenter::smoothed(0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(PersonSegmenter::smoothed(0.5f, 1.0f), 0.5f + 0.5f * PersonSegmenter::smoothing,
                1e-6);
    // At 0.9 the entropy is 0.469 bits: uncertainty 1 − (1 − 0.469)² = 0.718.
    EXPECT_NEAR(PersonSegmenter::smoothed(0.9f, 0.0f),
                0.9f - 0.9f * 0.718f * PersonSegmenter::smoothing, 2e-3);
}

TEST_F(PersonSegmenterTest, NewSequenceStartsWithoutHistory) {
    const auto frame = testing::photo("astronaut.png");
    ASSERT_TRUE(frame);
    const auto fresh = segmenter->personMask(*frame);
    segmenter->personMask(fakes::solidBuffer(512, 512, QColor(250, 250, 250)));
    segmenter->reset();
    const auto again = segmenter->personMask(*frame);
    ASSERT_TRUE(fresh && again);
    for (int y = 0; y < 144; ++y) {
        ASSERT_EQ(std::memcmp(fresh->row(y), again->row(y), 256), 0) << "row " << y;
    }
}

TEST_F(PersonSegmenterTest, FrameItCannotReadGivesNoMask) {
    EXPECT_FALSE(segmenter->personMask(PixelBuffer()));
    EXPECT_FALSE(
        segmenter->personMask(*PixelBuffer::create(64, 64, PixelBuffer::Format::OneComponent8)));
}

TEST(PersonSegmenterSetupTest, MissingModelIsAnErrorNamingTheFile) {
    const auto made = PersonSegmenter::create("/nonexistent/selfie_segmentation_landscape.tflite");
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("selfie_segmentation_landscape.tflite"), std::string::npos);
}

TEST(PersonSegmenterSetupTest, ModelOfAnotherKindIsRefused) {
    const auto made = PersonSegmenter::create(testing::modelPath(ModelLocator::faceDetectionModel));
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find(ModelLocator::faceDetectionModel), std::string::npos);
}

}  // namespace
}  // namespace tavorix
