#include "effects/FaceTracker.h"

#include <gtest/gtest.h>

#include "fakes/FakeFaceDetection.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

// A face box of the given centre and width in output pixels, normalised as the detector gives it.
DetectedFace faceAt(double x, double y, double width, double roll = 0) {
    const double w = width / 1920, h = width / 1080;
    return {{x / 1920 - w / 2, y / 1080 - h / 2, w, h}, roll, 0.9};
}

struct Tracking {
    std::shared_ptr<fakes::FakeFaceDetection::Script> script =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    FaceTracker tracker{std::make_unique<fakes::FakeFaceDetection>(script)};
    PixelBuffer person = fakes::solidBuffer(64, 36, Qt::gray);

    void sees(std::optional<std::vector<DetectedFace>> faces, double now) {
        script->answer = std::move(faces);
        tracker.track(person, now);
    }
};

TEST(FaceTrackerTest, TheFirstFaceIsTakenAsItIs) {
    Tracking t;
    t.sees(std::vector{faceAt(900, 500, 200, 0.2)}, 1);
    ASSERT_TRUE(t.tracker.face());
    EXPECT_NEAR(t.tracker.face()->center.x, 900, 1e-9);
    EXPECT_NEAR(t.tracker.face()->center.y, 500, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 200, 1e-9);
    EXPECT_NEAR(t.tracker.face()->roll, 0.2, 1e-9);
}

TEST(FaceTrackerTest, SmallMovesAreSmoothedEachByItsOwnFactor) {
    Tracking t;
    t.sees(std::vector{faceAt(900, 500, 200, 0)}, 1);
    t.sees(std::vector{faceAt(1000, 400, 300, 1.0)}, 1.1);
    const Face face = *t.tracker.face();
    EXPECT_NEAR(face.center.x, 900 + 100 * 0.6, 1e-9);
    EXPECT_NEAR(face.center.y, 500 - 100 * 0.6, 1e-9);
    EXPECT_NEAR(face.width, 200 + 100 * 0.25, 1e-9);
    EXPECT_NEAR(face.roll, 0.35, 1e-9);
}

TEST(FaceTrackerTest, AJumpOfAtLeastTheFaceWidthIsTakenAtOnce) {
    Tracking t;
    t.sees(std::vector{faceAt(500, 500, 200)}, 1);
    t.sees(std::vector{faceAt(700.5, 500, 120)}, 1.1);  // just over one old width away
    EXPECT_NEAR(t.tracker.face()->center.x, 700.5, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 120, 1e-9);
    t.sees(std::vector{faceAt(1500, 600, 150)}, 1.2);  // another person, far more than a width
    EXPECT_NEAR(t.tracker.face()->center.x, 1500, 1e-9);
    EXPECT_NEAR(t.tracker.face()->center.y, 600, 1e-9);
}

TEST(FaceTrackerTest, TheWidestFaceIsFollowedAndATieKeepsTheFirst) {
    Tracking t;
    t.sees(std::vector{faceAt(300, 500, 100), faceAt(1500, 500, 180), faceAt(900, 500, 180)}, 1);
    EXPECT_NEAR(t.tracker.face()->center.x, 1500, 1e-6);
}

TEST(FaceTrackerTest, AFaceIsForgottenOnlyAfterSevenTenthsOfASecondWithoutIt) {
    struct Case {
        const char* name;
        std::optional<std::vector<DetectedFace>> answer;
    };
    for (const Case& c :
         {Case{"no faces", std::vector<DetectedFace>{}}, Case{"detection failed", std::nullopt}}) {
        Tracking t;
        t.sees(std::vector{faceAt(900, 500, 200)}, 10);
        t.sees(c.answer, 10.7);
        EXPECT_TRUE(t.tracker.face()) << c.name;
        EXPECT_NEAR(t.tracker.face()->center.x, 900, 1e-9) << c.name;
        t.sees(c.answer, 10.71);
        EXPECT_FALSE(t.tracker.face()) << c.name;
    }
}

// With the person mask: a 1920 × 1080 frame whose whole-frame pass answers `whole` and whose head
// region (the mask's person at the top is columns 1000…1400 from 400 px down) answers `inRegion`.
struct RegionTracking {
    std::shared_ptr<fakes::FakeFaceDetection::Script> script =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    FaceTracker tracker{std::make_unique<fakes::FakeFaceDetection>(script)};
    PixelBuffer person = fakes::solidBuffer(1920, 1080, Qt::gray);
    PixelBuffer mask = fakes::rectangleMask(192, 108, 100, 40, 140, 108);
    std::vector<int> widths;  // of the frames the detection was given

    void sees(std::vector<DetectedFace> whole, std::vector<DetectedFace> inRegion, double now) {
        script->answerFor = [this, whole, inRegion](const PixelBuffer& frame) {
            widths.push_back(frame.width());
            return std::optional(frame.width() == 1920 ? whole : inRegion);
        };
        tracker.track(person, mask, now);
    }
};

TEST(FaceTrackerTest, AFaceTooSmallForTheWholeFrameIsFoundInTheHeadRegion) {
    RegionTracking t;
    // The region is 930…1470 × 346…886 (y down); a face in its middle, a quarter of it wide.
    t.sees({}, {{{0.375, 0.375, 0.25, 0.25}, 0.1, 0.9}}, 1);
    EXPECT_EQ(t.widths, (std::vector{1920, 540}));
    ASSERT_TRUE(t.tracker.face());
    EXPECT_NEAR(t.tracker.face()->center.x, 1200, 1e-9);
    EXPECT_NEAR(t.tracker.face()->center.y, 1080 - 616, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 135, 1e-9);
    EXPECT_NEAR(t.tracker.face()->roll, 0.1, 1e-9);
}

TEST(FaceTrackerTest, AFaceInTheWholeFrameIsKeptWithoutASecondPass) {
    RegionTracking t;
    t.sees({faceAt(600, 500, 300)}, {{{0.375, 0.375, 0.25, 0.25}, 0, 0.9}}, 1);
    EXPECT_EQ(t.widths, (std::vector{1920}));
    EXPECT_NEAR(t.tracker.face()->center.x, 600, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 300, 1e-9);
}

TEST(FaceTrackerTest, WithoutAPersonInTheMaskThereIsNoSecondPass) {
    RegionTracking t;
    t.mask = fakes::rectangleMask(192, 108, 0, 0, 0, 0);
    t.sees({}, {faceAt(900, 500, 200)}, 1);
    EXPECT_EQ(t.widths, (std::vector{1920}));
    EXPECT_FALSE(t.tracker.face());
}

TEST(FaceTrackerTest, AFaceFoundInTheHeadRegionIsSmoothedAndForgottenLikeAnyOther) {
    RegionTracking t;
    t.sees({}, {{{0.375, 0.375, 0.25, 0.25}, 0, 0.9}}, 1);
    t.sees({}, {{{0.425, 0.375, 0.25, 0.25}, 0, 0.9}}, 1.1);  // 27 px to the right
    EXPECT_NEAR(t.tracker.face()->center.x, 1200 + 27 * 0.6, 1e-9);
    t.sees({}, {}, 1.8);
    EXPECT_TRUE(t.tracker.face());
    t.sees({}, {}, 1.81);
    EXPECT_FALSE(t.tracker.face());
}

}  // namespace
}  // namespace tavorix
