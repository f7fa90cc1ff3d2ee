#include "capture/CaptureFormat.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

namespace tavorix {
namespace {

constexpr uint32_t mjpeg = V4L2_PIX_FMT_MJPEG;
constexpr uint32_t yuyv = V4L2_PIX_FMT_YUYV;

CaptureFormat at(uint32_t pixelFormat, int width, int height, uint32_t rate) {
    return {pixelFormat, width, height, 1, rate};
}

struct ChoiceCase {
    const char* name;
    std::vector<CaptureFormat> offered;
    CaptureFormat expected;
};

class CaptureFormatChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CaptureFormatChoice, PicksTheExpectedFormat) {
    auto chosen = CaptureFormat::choose(GetParam().offered);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->description(), GetParam().expected.description());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFormatChoice,
    ::testing::Values(
        ChoiceCase{"FullHdThirtyOverLargerSizes",
                   {at(mjpeg, 3840, 2160, 30), at(mjpeg, 1920, 1080, 30), at(yuyv, 640, 480, 30)},
                   at(mjpeg, 1920, 1080, 30)},
        ChoiceCase{"RawBeforeMjpegAtFullHdThirty",
                   {at(mjpeg, 1920, 1080, 30), at(yuyv, 1920, 1080, 30)},
                   at(yuyv, 1920, 1080, 30)},
        // The usual USB 2 webcam: raw full HD only at 5 fps.
        ChoiceCase{"MjpegWhenRawFullHdIsSlow",
                   {at(yuyv, 1920, 1080, 5), at(mjpeg, 1920, 1080, 30), at(mjpeg, 1920, 1080, 15)},
                   at(mjpeg, 1920, 1080, 30)},
        ChoiceCase{"LargestFluentWhenNoFullHdThirty",
                   {at(yuyv, 1920, 1080, 5), at(mjpeg, 1280, 720, 30), at(yuyv, 640, 480, 30)},
                   at(mjpeg, 1280, 720, 30)},
        ChoiceCase{"TwentyFiveCountsAsFluent",
                   {at(mjpeg, 2560, 1440, 25), at(mjpeg, 1280, 720, 30)},
                   at(mjpeg, 2560, 1440, 25)},
        ChoiceCase{"ThirtyPreferredOverSixtyAtTheSameSize",
                   {at(mjpeg, 1280, 720, 60), at(mjpeg, 1280, 720, 30), at(mjpeg, 1280, 720, 25)},
                   at(mjpeg, 1280, 720, 30)},
        ChoiceCase{"LargestWhenNothingIsFluent",
                   {at(yuyv, 640, 480, 15), at(yuyv, 1600, 1200, 5), at(yuyv, 1600, 1200, 10)},
                   at(yuyv, 1600, 1200, 10)},
        // Without 1080p30, full HD at any fluent rate comes before a larger size.
        ChoiceCase{"FullHdSixtyOverFourKThirty",
                   {at(mjpeg, 3840, 2160, 30), at(mjpeg, 1920, 1080, 60), at(mjpeg, 1280, 720, 30)},
                   at(mjpeg, 1920, 1080, 60)},
        ChoiceCase{"FullHdTwentyFiveOverQhdThirty",
                   {at(mjpeg, 2560, 1440, 30), at(mjpeg, 1920, 1080, 25)},
                   at(mjpeg, 1920, 1080, 25)},
        ChoiceCase{"SlowFullHdLosesToALargerFluentSize",
                   {at(mjpeg, 3840, 2160, 30), at(mjpeg, 1920, 1080, 15)},
                   at(mjpeg, 3840, 2160, 30)},
        ChoiceCase{"NtscThirtyCountsAsThirty",
                   {CaptureFormat{mjpeg, 1920, 1080, 1001, 60000},
                    CaptureFormat{mjpeg, 1920, 1080, 1001, 30000}, at(mjpeg, 3840, 2160, 30)},
                   CaptureFormat{mjpeg, 1920, 1080, 1001, 30000}},
        ChoiceCase{"UnknownRateStillChosen",
                   {CaptureFormat{yuyv, 800, 600, 0, 0}},
                   CaptureFormat{yuyv, 800, 600, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureFormatTest, NothingOfferedGivesNoChoice) {
    EXPECT_FALSE(CaptureFormat::choose({}));
}

TEST(CaptureFormatTest, DescribesFormatForPeople) {
    EXPECT_EQ(at(mjpeg, 1920, 1080, 30).description(), "MJPG 1920×1080 30 fps");
    EXPECT_EQ((CaptureFormat{yuyv, 640, 480, 1001, 30000}).description(), "YUYV 640×480 29.97 fps");
    EXPECT_EQ((CaptureFormat{yuyv, 640, 480, 0, 0}).description(), "YUYV 640×480");
}

}  // namespace
}  // namespace tavorix
