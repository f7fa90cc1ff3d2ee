#include "effects/FaceTracker.h"

#include <gtest/gtest.h>

#include "effects/HeadRegion.h"
#include "fakes/FakeFaceDetection.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

// A face box of the given centre and width in output pixels, normalised as the detector gives it.
DetectedFace faceAt(double x, double y, double width, double roll = 0) {
    const double w = width / 1920, h = width / 1080;
    return {{x / 1920 - w / 2, y / 1080 - h / 2, w, h}, roll, 0.9};
}

// A tracker on a detection that sees the scripted faces in the person frame and in its crops.
struct Tracking {
    std::shared_ptr<fakes::FakeFaceDetection::Script> script =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    FaceTracker tracker{std::make_unique<fakes::FakeFaceDetection>(script)};
    PixelBuffer person;

    explicit Tracking(PixelBuffer frame = fakes::solidBuffer(64, 36, Qt::gray))
        : person(std::move(frame)) {
        script->scene = person;
    }
    void sees(std::optional<std::vector<DetectedFace>> faces, double now) {
        script->answer = std::move(faces);
        script->shown.clear();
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

TEST(FaceTrackerTest, SmallMovesPassEachValuesOwnFilterOnTheEngineClock) {
    Tracking t;
    t.sees(std::vector{faceAt(900, 500, 200, 0)}, 1);
    t.sees(std::vector{faceAt(1000, 400, 300, 1.0)}, 1.1);
    OneEuroFilter x(FaceTracker::centerFilter), y(FaceTracker::centerFilter),
        width(FaceTracker::widthFilter), roll(FaceTracker::rollFilter);
    x.filter(900, 1);
    y.filter(500, 1);
    width.filter(200, 1);
    roll.filter(0, 1);
    const Face face = *t.tracker.face();
    EXPECT_NEAR(face.center.x, x.filter(1000, 1.1), 1e-9);
    EXPECT_NEAR(face.center.y, y.filter(400, 1.1), 1e-9);
    EXPECT_NEAR(face.width, width.filter(300, 1.1), 1e-9);
    EXPECT_NEAR(face.roll, roll.filter(1.0, 1.1), 1e-9);
    // Each moved part of the way.
    EXPECT_GT(face.center.x, 900);
    EXPECT_LT(face.center.x, 1000);
}

// A detector's answers wander by a few pixels around the true face from frame to frame.
TEST(FaceTrackerTest, ANoisyFaceHoldsStillAtRestAndKeepsUpWhileMoving) {
    struct Case {
        const char* name;
        double speed;     // output pixels per second, to the right
        double maxError;  // of the centre from the true face after the first two seconds
    };
    const Case cases[] = {
        {"at rest", 0, 0.5},
        // A steady low-pass as strong as the one at rest would lag by 240 / (0.8π) ≈ 95 px.
        {"panning at 240 px a second", 240, 25},
    };
    for (const Case& c : cases) {
        Tracking t;
        double worst = 0;
        for (int i = 0; i < 120; ++i) {
            const double now = 10 + i / 30.0;
            const double x = 500 + c.speed * i / 30.0;
            const double wander = i % 2 ? 5 : -5;
            t.sees(std::vector{faceAt(x + wander, 500 - wander, 300 + wander, 0.1 * wander)}, now);
            if (i >= 60) {
                worst = std::max(worst, std::hypot(t.tracker.face()->center.x - x,
                                                   t.tracker.face()->center.y - 500));
            }
        }
        EXPECT_LT(worst, c.maxError) << c.name;
        if (c.speed == 0) {
            EXPECT_NEAR(t.tracker.face()->width, 300, 0.5);
            EXPECT_NEAR(t.tracker.face()->roll, 0, 0.05);
        }
    }
}

TEST(FaceTrackerTest, AMoveOfLessThanAFaceWidthIsCaughtUpWithinThreeFrames) {
    Tracking t;
    for (int i = 0; i < 30; ++i)
        t.sees(std::vector{faceAt(500, 500, 300)}, 10 + i / 30.0);
    std::vector<double> behind;
    for (int i = 30; i < 34; ++i) {
        t.sees(std::vector{faceAt(700, 500, 300)}, 10 + i / 30.0);
        behind.push_back(700 - t.tracker.face()->center.x);
    }
    EXPECT_GT(behind.front(), 0);  // smoothed, not taken at once
    EXPECT_LT(behind.back(), 10) << "three frames after the move";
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
    // The filters start afresh there: the next small move is smoothed from the new face alone.
    t.sees(std::vector{faceAt(1510, 600, 150)}, 1.2 + 1 / 30.0);
    OneEuroFilter x(FaceTracker::centerFilter);
    x.filter(1500, 1.2);
    EXPECT_NEAR(t.tracker.face()->center.x, x.filter(1510, 1.2 + 1 / 30.0), 1e-9);
}

TEST(FaceTrackerTest, AFaceFoundAgainAfterBeingForgottenIsTakenAsItIs) {
    Tracking t;
    t.sees(std::vector{faceAt(900, 500, 200)}, 10);
    t.sees(std::vector<DetectedFace>{}, 10.8);
    ASSERT_FALSE(t.tracker.face());
    t.sees(std::vector{faceAt(950, 520, 220, 0.3)}, 10.9);
    EXPECT_NEAR(t.tracker.face()->center.x, 950, 1e-9);
    EXPECT_NEAR(t.tracker.face()->center.y, 520, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 220, 1e-9);
    EXPECT_NEAR(t.tracker.face()->roll, 0.3, 1e-9);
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

const QRect wholeFrame(0, 0, 1920, 1080);

// The square the tracker looks at around a face, as the detection is shown it.
QRect squareAround(double x, double y, double width) {
    const HeadRegion square =
        HeadRegion::around({{x, y}, width, 0}, FaceTracker::aroundFaceWidths, 1920, 1080);
    return {square.left, square.top, square.side, square.side};
}

TEST(FaceTrackerTest, ATrackedFaceIsFollowedInTheSquareAroundItWithOneDetectionAFrame) {
    struct Case {
        const char* name;
        double x, y;     // the face, 200 px wide, in output pixels (y up)
        QRect expected;  // the square it is looked for in, frame pixels (y down)
    };
    const Case cases[] = {
        {"in the middle", 960, 600, {710, 230, 500, 500}},
        {"at the left edge", 90, 600, {0, 230, 500, 500}},
        {"in the top right corner", 1850, 1020, {1420, 0, 500, 500}},
    };
    for (const Case& c : cases) {
        Tracking t(fakes::solidBuffer(1920, 1080, Qt::gray));
        t.sees(std::vector{faceAt(c.x, c.y, 200, 0.1)}, 10);
        ASSERT_FALSE(t.script->shown.empty()) << c.name;
        EXPECT_EQ(t.script->shown.front(), wholeFrame) << c.name;
        // Found in the whole frame, the face is measured again in its square.
        EXPECT_EQ(t.script->shown.back(), c.expected) << c.name;
        for (int i = 1; i < 20; ++i) {
            t.sees(std::vector{faceAt(c.x, c.y, 200, 0.1)}, 10 + i / 30.0);
            EXPECT_EQ(t.script->shown, std::vector{c.expected}) << c.name << ", frame " << i;
        }
        ASSERT_TRUE(t.tracker.face()) << c.name;
        EXPECT_NEAR(t.tracker.face()->center.x, c.x, 1e-6) << c.name;
        EXPECT_NEAR(t.tracker.face()->center.y, c.y, 1e-6) << c.name;
        EXPECT_NEAR(t.tracker.face()->width, 200, 1e-6) << c.name;
        EXPECT_NEAR(t.tracker.face()->roll, 0.1, 1e-9) << c.name;
    }
}

TEST(FaceTrackerTest, TheWholeFrameIsSearchedWhenTheSquareShowsNoFaceAndOnceASecond) {
    struct Case {
        const char* name;
        double otherWidth;  // of a second face that comes in elsewhere
        double followedX;   // the face followed once the whole frame is searched again
    };
    const Case cases[] = {
        {"a wider face is taken over", 260, 400},
        {"a narrower face is not", 140, 1500},
    };
    for (const Case& c : cases) {
        Tracking t(fakes::solidBuffer(1920, 1080, Qt::gray));
        t.sees(std::vector{faceAt(500, 500, 200)}, 10);
        // Out of its square: the whole frame is searched in the same frame, the jump taken.
        t.sees(std::vector{faceAt(1500, 600, 200)}, 10.5);
        ASSERT_GE(t.script->shown.size(), 2u) << c.name;
        EXPECT_EQ(t.script->shown[0], squareAround(500, 500, 200)) << c.name;
        EXPECT_EQ(t.script->shown[1], wholeFrame) << c.name;
        EXPECT_NEAR(t.tracker.face()->center.x, 1500, 1e-6) << c.name;
        // A second face elsewhere is not seen while the square shows the first,
        const auto both = std::vector{faceAt(1500, 600, 200), faceAt(400, 500, c.otherWidth)};
        for (double now : {11.0, 11.25}) {
            t.sees(both, now);
            EXPECT_EQ(t.script->shown, std::vector{squareAround(1500, 600, 200)}) << c.name;
            EXPECT_NEAR(t.tracker.face()->center.x, 1500, 1e-6) << c.name;
        }
        // until a second after the last whole-frame search.
        t.sees(both, 11.5);
        ASSERT_GE(t.script->shown.size(), 2u) << c.name;
        EXPECT_EQ(t.script->shown[1], wholeFrame) << c.name;
        EXPECT_NEAR(t.tracker.face()->center.x, c.followedX, 1e-6) << c.name;
    }
}

TEST(FaceTrackerTest, AFaceTheSquareMissesIsFollowedInTheWholeFrameAndTheSquareTriedAgainLater) {
    Tracking t(fakes::solidBuffer(1920, 1080, Qt::gray));
    // A face cut by the frame's top edge: found in the whole frame, not in a square.
    const DetectedFace cut = faceAt(960, 1040, 200);
    t.script->answerFor = [&](const PixelBuffer& frame) {
        return std::optional(frame.width() == 1920 ? std::vector{cut}
                                                   : std::vector<DetectedFace>{});
    };
    const QRect square = squareAround(960, 1040, 200);
    t.sees({}, 10);
    EXPECT_EQ(t.script->shown, (std::vector{wholeFrame, square}));
    t.sees({}, 10.25);
    EXPECT_EQ(t.script->shown, (std::vector{square, wholeFrame}));
    for (double now : {10.5, 11.0}) {
        t.sees({}, now);
        EXPECT_EQ(t.script->shown, std::vector{wholeFrame}) << now;
    }
    ASSERT_TRUE(t.tracker.face());
    EXPECT_NEAR(t.tracker.face()->center.x, 960, 1e-6);
    EXPECT_NEAR(t.tracker.face()->center.y, 1040, 1e-6);
    // A second after the miss the square is tried again, and kept once it shows the face.
    t.script->answerFor = nullptr;
    t.sees(std::vector{cut}, 11.25);
    EXPECT_EQ(t.script->shown, std::vector{square});
    t.sees(std::vector{cut}, 11.5);
    EXPECT_EQ(t.script->shown, std::vector{square});
}

// With the person mask: a 1920 × 1080 frame whose person at the top is columns 1000…1400 from
// 400 px down (its head region 930…1470 × 346…886, y down), on a detection that sees a face
// only where it is at least a tenth of the picture wide.
struct RegionTracking {
    std::shared_ptr<fakes::FakeFaceDetection::Script> script =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    FaceTracker tracker{std::make_unique<fakes::FakeFaceDetection>(script)};
    PixelBuffer person = fakes::solidBuffer(1920, 1080, Qt::gray);
    PixelBuffer mask = fakes::rectangleMask(192, 108, 100, 40, 140, 108);
    const QRect headRegion{930, 346, 540, 540};

    RegionTracking() {
        script->scene = person;
        script->smallest = 0.1;
    }
    void sees(std::vector<DetectedFace> faces, double now) {
        script->answer = std::move(faces);
        script->shown.clear();
        tracker.track(person, mask, now);
    }
};

// A face 135 px wide in the middle of the head region: too small for the whole frame.
const DetectedFace smallFace = faceAt(1200, 1080 - 616, 135, 0.1);

TEST(FaceTrackerTest, AFaceTooSmallForTheWholeFrameIsFoundInTheHeadRegion) {
    RegionTracking t;
    t.sees({smallFace}, 1);
    const QRect square = squareAround(1200, 1080 - 616, 135);
    EXPECT_EQ(t.script->shown, (std::vector{wholeFrame, t.headRegion, square, square, square}));
    ASSERT_TRUE(t.tracker.face());
    EXPECT_NEAR(t.tracker.face()->center.x, 1200, 1e-9);
    EXPECT_NEAR(t.tracker.face()->center.y, 1080 - 616, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 135, 1e-9);
    EXPECT_NEAR(t.tracker.face()->roll, 0.1, 1e-9);
}

TEST(FaceTrackerTest, AFaceInTheWholeFrameIsNotLookedForInTheHeadRegion) {
    RegionTracking t;
    t.sees({faceAt(600, 500, 300)}, 1);
    const QRect square = squareAround(600, 500, 300);
    EXPECT_EQ(t.script->shown, (std::vector{wholeFrame, square, square, square}));
    EXPECT_NEAR(t.tracker.face()->center.x, 600, 1e-9);
    EXPECT_NEAR(t.tracker.face()->width, 300, 1e-9);
}

TEST(FaceTrackerTest, WithoutAPersonInTheMaskThereIsNoSecondPass) {
    RegionTracking t;
    t.mask = fakes::rectangleMask(192, 108, 0, 0, 0, 0);
    t.sees({smallFace}, 1);
    EXPECT_EQ(t.script->shown, std::vector{wholeFrame});
    EXPECT_FALSE(t.tracker.face());
}

TEST(FaceTrackerTest, AFaceFoundInTheHeadRegionIsSmoothedAndForgottenLikeAnyOther) {
    RegionTracking t;
    t.sees({smallFace}, 1);
    t.sees({faceAt(1227, 1080 - 616, 135)}, 1.1);  // 27 px to the right, seen in its square
    EXPECT_EQ(t.script->shown, std::vector{squareAround(1200, 1080 - 616, 135)});
    OneEuroFilter x(FaceTracker::centerFilter);
    x.filter(1200, 1);
    EXPECT_NEAR(t.tracker.face()->center.x, x.filter(1227, 1.1), 1e-9);
    EXPECT_LT(t.tracker.face()->center.x, 1227);
    t.sees({}, 1.8);
    EXPECT_TRUE(t.tracker.face());
    t.sees({}, 1.81);
    EXPECT_FALSE(t.tracker.face());
}

}  // namespace
}  // namespace tavorix
