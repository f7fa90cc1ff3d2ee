#include "vision/FaceDetector.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>
#include <cmath>

#include "VisionTestData.h"
#include "fakes/TestPictures.h"
#include "vision/ModelLocator.h"

namespace tavorix {
namespace {

class FaceDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = FaceDetector::create(testing::modelPath(ModelLocator::faceDetectionModel));
        ASSERT_TRUE(made) << made.error();
        detector = std::move(*made);
    }
    std::unique_ptr<FaceDetector> detector;
};

TEST_F(FaceDetectorTest, FindsTheFaceOfAFrontalPortrait) {
    const auto frame = testing::photo("astronaut.png");
    ASSERT_TRUE(frame) << "missing test photograph; run scripts/setup";
    const auto faces = detector->faces(*frame);
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->size(), 1u);
    const DetectedFace& face = faces->front();
    // Her face spans about x 175…280 and y 70…185 of the 512 × 512 picture (y down).
    EXPECT_NEAR(face.box.midX(), 227.0 / 512, 0.04);
    EXPECT_NEAR(face.box.midY(), 1 - 128.0 / 512, 0.05);
    EXPECT_NEAR(face.box.width, 105.0 / 512, 0.05);
    EXPECT_GT(face.score, 0.8);
    EXPECT_LT(std::abs(face.roll), 0.2);
}

TEST_F(FaceDetectorTest, RollFollowsATiltedHeadCounterClockwise) {
    const QImage portrait(QString::fromStdString(testing::testDataPath("astronaut.png").string()));
    ASSERT_FALSE(portrait.isNull());
    for (double degrees : {-25.0, 25.0}) {
        SCOPED_TRACE(degrees);
        // QTransform turns clockwise on the y-down screen for positive angles.
        const QImage turned =
            portrait.transformed(QTransform().rotate(-degrees), Qt::SmoothTransformation);
        const auto faces = detector->faces(fakes::bufferOf(turned));
        ASSERT_TRUE(faces);
        ASSERT_EQ(faces->size(), 1u);
        // The eye key points are good to about 10 degrees.
        EXPECT_NEAR(faces->front().roll, degrees * M_PI / 180, 0.2);
    }
}

TEST_F(FaceDetectorTest, BoxIsInFrameCoordinatesOfAWideFrame) {
    // The portrait in the right part of a 640 × 512 frame: the letterbox must be undone.
    const QImage portrait(QString::fromStdString(testing::testDataPath("astronaut.png").string()));
    ASSERT_FALSE(portrait.isNull());
    QImage wide(640, 512, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::gray);
    QPainter(&wide).drawImage(128, 0, portrait);
    const auto faces = detector->faces(fakes::bufferOf(wide));
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->size(), 1u);
    EXPECT_NEAR(faces->front().box.midX(), (128 + 227.0) / 640, 0.03);
    EXPECT_NEAR(faces->front().box.midY(), 1 - 128.0 / 512, 0.05);
    EXPECT_NEAR(faces->front().box.width, 105.0 / 640, 0.03);
}

TEST_F(FaceDetectorTest, EmptyRoomHasNoFace) {
    const auto faces = detector->faces(fakes::solidBuffer(1280, 720, QColor(180, 170, 160)));
    ASSERT_TRUE(faces);
    EXPECT_TRUE(faces->empty());
}

TEST_F(FaceDetectorTest, FrameItCannotReadGivesNoResult) {
    EXPECT_FALSE(detector->faces(PixelBuffer()));
}

TEST(FaceDetectorAnchorsTest, TwoGridsOfAnchorsInOrder) {
    const auto anchors = FaceDetector::anchors();
    ASSERT_EQ(anchors.size(), 896u);
    EXPECT_FLOAT_EQ(anchors[0].x, 1.0f / 32);
    EXPECT_FLOAT_EQ(anchors[1].x, 1.0f / 32);  // two per cell
    EXPECT_FLOAT_EQ(anchors[2].x, 3.0f / 32);
    EXPECT_FLOAT_EQ(anchors[32].y, 3.0f / 32);  // second row of 16 cells
    EXPECT_FLOAT_EQ(anchors[512].x, 1.0f / 16);
    EXPECT_FLOAT_EQ(anchors[517].x, 1.0f / 16);  // six per cell
    EXPECT_FLOAT_EQ(anchors[518].x, 3.0f / 16);
    EXPECT_FLOAT_EQ(anchors[895].x, 15.0f / 16);
    EXPECT_FLOAT_EQ(anchors[895].y, 15.0f / 16);
}

TEST(FaceDetectorDecodeTest, BoxesAreRelativeToTheirAnchorAndScoresAreSigmoids) {
    const std::vector<FaceDetector::Anchor> anchors = {{0.25f, 0.5f}, {0.75f, 0.5f}};
    std::vector<float> regressors(2 * 16, 0.0f);
    // Anchor 0: centre moved by (12.8, -6.4) input pixels, 25.6 × 12.8 in size.
    regressors[0] = 12.8f;
    regressors[1] = -6.4f;
    regressors[2] = 25.6f;
    regressors[3] = 12.8f;
    regressors[4] = 6.4f;                                             // right eye x
    const std::vector<float> logits = {std::log(0.9f / 0.1f), 0.0f};  // 0.9 and exactly 0.5
    const auto candidates = FaceDetector::decode(regressors, logits, anchors, 128);
    ASSERT_EQ(candidates.size(), 1u);
    const auto& c = candidates[0];
    EXPECT_NEAR(c.score, 0.9f, 1e-5);
    EXPECT_NEAR(c.xMin, 0.35f - 0.1f, 1e-6);
    EXPECT_NEAR(c.xMax, 0.35f + 0.1f, 1e-6);
    EXPECT_NEAR(c.yMin, 0.45f - 0.05f, 1e-6);
    EXPECT_NEAR(c.yMax, 0.45f + 0.05f, 1e-6);
    EXPECT_NEAR(c.keypoints[0][0], 0.3f, 1e-6);
    EXPECT_NEAR(c.keypoints[1][1], 0.5f, 1e-6);
}

FaceDetector::Candidate box(float x, float y, float size, float score) {
    FaceDetector::Candidate c;
    c.xMin = x;
    c.yMin = y;
    c.xMax = x + size;
    c.yMax = y + size;
    c.score = score;
    return c;
}

TEST(FaceDetectorSuppressTest, OverlappingBoxesMergeWeightedByScore) {
    const auto kept = FaceDetector::suppress(
        {box(0.1f, 0.1f, 0.2f, 0.6f), box(0.7f, 0.7f, 0.1f, 0.55f), box(0.12f, 0.1f, 0.2f, 0.9f)});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FLOAT_EQ(kept[0].score, 0.9f);
    EXPECT_NEAR(kept[0].xMin, (0.12f * 0.9f + 0.1f * 0.6f) / 1.5f, 1e-6);
    EXPECT_NEAR(kept[0].yMin, 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(kept[1].score, 0.55f);
    EXPECT_FLOAT_EQ(kept[1].xMin, 0.7f);
}

TEST(FaceDetectorSuppressTest, DegenerateBoxesDoNotStall) {
    const auto kept = FaceDetector::suppress(
        {box(0.5f, 0.5f, 0.0f, 0.8f), box(0.5f, 0.5f, 0.0f, 0.7f), box(0.2f, 0.2f, 0.1f, 0.6f)});
    EXPECT_EQ(kept.size(), 3u);
}

TEST(FaceDetectorSetupTest, MissingModelIsAnErrorNamingTheFile) {
    const auto made = FaceDetector::create("/nonexistent/face_detection_short_range.tflite");
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("face_detection_short_range.tflite"), std::string::npos);
}

}  // namespace
}  // namespace tavorix
