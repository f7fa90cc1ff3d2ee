#include "capture/CaptureFormat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include "fakes/FakeVideoDeviceLayer.h"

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

// What the driver lists, as the camera code reads it, and what it then picks.
TEST(CaptureFormatTest, ReadsRangedSizesAndFractionalIntervalsAsDriversListThem) {
    using Mode = fakes::FakeVideoDeviceLayer::Mode;
    auto ranged = [](v4l2_frmsizetypes type, int stepHeight, std::vector<v4l2_fract> intervals) {
        Mode mode{yuyv, 3840, 2160, {}};
        mode.sizes = type;
        mode.minWidth = 640;
        mode.minHeight = 480;
        mode.stepWidth = 8;
        mode.stepHeight = stepHeight;
        mode.intervals = std::move(intervals);
        return mode;
    };
    struct Case {
        const char* name;
        std::vector<Mode> modes;
        std::vector<std::string> offered;  // descriptions, in the order read
        std::string chosen;
    };
    const Case cases[] = {
        {"discrete NTSC rates",
         {{mjpeg,
           1920,
           1080,
           {},
           V4L2_FRMSIZE_TYPE_DISCRETE,
           0,
           0,
           1,
           1,
           {{1001, 60000}, {1001, 30000}}}},
         {"MJPG 1920×1080 59.94 fps", "MJPG 1920×1080 29.97 fps"},
         "MJPG 1920×1080 29.97 fps"},
        {"stepwise range with full HD on a step",
         {ranged(V4L2_FRMSIZE_TYPE_STEPWISE, 8, {{1, 30}})},
         {"YUYV 3840×2160 30 fps", "YUYV 1920×1080 30 fps"},
         "YUYV 1920×1080 30 fps"},
        {"stepwise range with full HD between steps",
         {ranged(V4L2_FRMSIZE_TYPE_STEPWISE, 112, {{1, 30}})},  // 480 + 5 × 112 ≠ 1080
         {"YUYV 3840×2160 30 fps"},
         "YUYV 3840×2160 30 fps"},
        {"continuous range at 29.97",
         {ranged(V4L2_FRMSIZE_TYPE_CONTINUOUS, 0, {{1001, 30000}})},
         {"YUYV 3840×2160 29.97 fps", "YUYV 1920×1080 29.97 fps"},
         "YUYV 1920×1080 29.97 fps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeVideoDeviceLayer layer;
        fakes::FakeVideoDeviceLayer::Camera camera;
        camera.modes = c.modes;
        layer.plug(camera);
        const int fd = layer.open(camera.path, O_RDWR);
        ASSERT_GE(fd, 0);
        std::vector<std::string> offered;
        const auto formats = CaptureFormat::offered(layer, fd);
        for (const auto& format : formats)
            offered.push_back(format.description());
        EXPECT_EQ(offered, c.offered);
        ASSERT_TRUE(CaptureFormat::choose(formats));
        EXPECT_EQ(CaptureFormat::choose(formats)->description(), c.chosen);
        layer.close(fd);
    }
}

}  // namespace
}  // namespace tavorix
