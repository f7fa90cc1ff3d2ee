/*
 * Checks that a face too small for a detection pass over the whole frame is still found by
 * FaceTracker, and that pictures without a person give no face. The fixture loads the photograph,
 * a segmenter and a detector of its own. The detector supplies the reference box and the
 * whole-frame result, while tracked() takes a frame through the segmenter's mask and a new
 * tracker. Results are compared in output pixels with y up.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "effects/FaceTracker.h"
#include "effects/HeadRegion.h"
#include "fakes/TestPictures.h"
#include "vision/FaceDetector.h"
#include "vision/ModelLocator.h"
#include "vision/PersonSegmenter.h"
#include "vision/VisionTestData.h"

namespace tavorix {
namespace {

constexpr double smallFaceWidth = 180;

// SetUp asserts on the photograph and both models, so a test body runs only when all three have
// loaded.
class SmallFaceTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        portrait = QImage(QString::fromStdString(testing::testDataPath("astronaut.png").string()));
        ASSERT_FALSE(portrait.isNull()) << "missing test photograph; run scripts/setup";
        auto segmenter =
            PersonSegmenter::create(testing::modelPath(ModelLocator::segmentationModel));
        ASSERT_TRUE(segmenter) << segmenter.error();
        segmentation = std::move(*segmenter);
        detector = madeDetector();
        ASSERT_TRUE(detector);
    }

    // Gives null when the model cannot be loaded. The tracker takes its detector by unique_ptr, so
    // it needs one apart from the fixture's.
    static std::unique_ptr<FaceDetector> madeDetector() {
        auto made = FaceDetector::create(testing::modelPath(ModelLocator::faceDetectionModel));
        return made ? std::move(*made) : nullptr;
    }

    // The person frame and its mask, and a tracker of the program's kind after one frame of it.
    std::optional<Face> tracked(const PixelBuffer& frame) {
        // EXPECT is used because ASSERT returns without a value and so works only in void
        // functions. Without a mask the tracker gets an empty buffer.
        const auto mask = segmentation->personMask(frame);
        EXPECT_TRUE(mask);
        FaceTracker tracker(madeDetector());
        tracker.track(frame, mask ? *mask : PixelBuffer(), 1);
        return tracker.face();
    }

    QImage portrait;
    std::unique_ptr<PersonSegmenter> segmentation;
    std::unique_ptr<FaceDetector> detector;
};

TEST_F(SmallFaceTrackingTest, APortraitSeenSmallIsFoundWhereTheWholePictureShowsItLarge) {
    const auto reference = detector->faces(fakes::bufferOf(portrait));
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->size(), 1u);
    const Rect box = reference->front().box;

    // The portrait scaled so that its face is 180 px wide, standing on the frame's bottom edge.
    const double scale = smallFaceWidth / (box.width * portrait.width());
    // The box is in fractions of the picture, so the portrait's width cancels out and side is 180
    // / box.width. A box 0.25 wide would give a side of 720, with left 740 and top 360.
    const int side = int(std::lround(portrait.width() * scale));
    const int left = 1100 - side / 2, top = 1080 - side;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(120, 118, 110));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // frame is read.
    QPainter(&frame).drawImage(
        QRect(left, top, side, side),
        portrait.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const PixelBuffer person = fakes::bufferOf(frame);

    const auto whole = detector->faces(person);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->empty()) << "the whole-frame pass already finds the face";

    // The reference box placed likewise, in output pixels with y up.
    const double width = box.width * side;
    const double height = box.height * side;
    const double centreX = left + box.midX() * side;
    // The first term is zero, because top is 1080 − side: the portrait stands on the bottom edge,
    // where y starts.
    const double centreY = (1080 - top - side) + box.midY() * side;
    const auto face = tracked(person);
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->center.x, centreX, 0.1 * width);
    EXPECT_NEAR(face->center.y, centreY, 0.1 * height);
    EXPECT_NEAR(face->width, width, 0.1 * width);
    // The width is also held to the intended 180, which guards the scaling above as well as the
    // tracker.
    EXPECT_NEAR(face->width, smallFaceWidth, 0.1 * smallFaceWidth);
    EXPECT_LT(std::abs(face->roll), 0.2);
}

TEST_F(SmallFaceTrackingTest, AFrameWithoutAPersonShowsNoFaceInEitherPass) {
    // The room of the portrait's top left corner, stretched over the frame; and a plain wall.
    const QImage room = portrait.copy(0, 0, 120, 68)
                            .scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage wall(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    wall.fill(QColor(180, 170, 160));
    for (const QImage& picture : {room, wall}) {
        const PixelBuffer frame = fakes::bufferOf(picture);
        const auto whole = detector->faces(frame);
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->empty());
        const auto mask = segmentation->personMask(frame);
        ASSERT_TRUE(mask);
        // A region may or may not be found in a mask of nobody. When there is one, the closer pass
        // over it must find nothing either.
        if (const auto region = HeadRegion::find(*mask, 1920, 1080)) {
            const auto inRegion = detector->faces(*region->of(frame));
            ASSERT_TRUE(inRegion);
            EXPECT_TRUE(inRegion->empty());
        }
        EXPECT_FALSE(tracked(frame));
    }
}

}  // namespace
}  // namespace tavorix
