/*
 * Checks the demo material: that the segmenter separates the person in the demo scene from the
 * room, and that seeding fills the clip and background folders once. The stores are opened on the
 * seeded folders, so the files are read back as a library.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fakes/DemoCamera.h"
#include "fakes/DemoLibrary.h"
#include "fakes/TestPictures.h"
#include "library/BackgroundStore.h"
#include "library/ClipStore.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::testing {

namespace {

// The mean of a one-channel mask over [x0, x1) × [y0, y1) in mask pixels, 0 to 1.
double meanOver(const PixelBuffer& mask, int x0, int y0, int x1, int y1) {
    // The area must not be empty, as its size is the divisor. Two pixels of 255 and 0 give 0.5.
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            sum += mask.row(y)[x];
    }
    return sum / 255.0 / double((x1 - x0) * (y1 - y0));
}

TEST(DemoCamera, ThePersonInTheDemoSceneIsCutOutFromTheRoom) {
    auto segmenter = PersonSegmenter::create();
    ASSERT_TRUE(segmenter) << segmenter.error();
    const auto mask = (*segmenter)->personMask(fakes::bufferOf(fakes::DemoCamera::scene(0)));
    ASSERT_TRUE(mask);
    // The areas are given in a 1920 × 1080 frame and scaled to the mask's size, multiplying first
    // to keep whole-number precision: 900 becomes 120 in a mask 256 wide.
    const int w = mask->width();
    const int h = mask->height();
    // Frame 0 stands in the middle: the face and chest, against the wall beside them.
    EXPECT_GT(meanOver(*mask, w * 900 / 1920, h * 400 / 1080, w * 1020 / 1920, h * 900 / 1080),
              0.7);
    EXPECT_LT(meanOver(*mask, 0, 0, w * 400 / 1920, h / 2), 0.1);
    EXPECT_LT(meanOver(*mask, w * 1500 / 1920, 0, w, h / 2), 0.1);
}

TEST(DemoLibrary, SeedsTwoClipsWithThumbnailsAndTwoBackgroundsOnce) {
    QTemporaryDir folder;
    const QString clips = folder.filePath("Clips");
    const QString backgrounds = folder.filePath("Backgrounds");
    const auto seeded = fakes::seedDemoLibrary(clips, backgrounds);
    ASSERT_TRUE(seeded) << seeded.error();
    auto store = ClipStore::open(clips);
    ASSERT_TRUE(store);
    ASSERT_EQ((*store)->clips().size(), 2u);
    for (const Clip& clip : (*store)->clips())
        EXPECT_FALSE(QImage((*store)->thumbnailPath(clip)).isNull());
    auto pictures = BackgroundStore::open(backgrounds);
    ASSERT_TRUE(pictures);
    EXPECT_EQ((*pictures)->items().size(), 2);

    // Seeding the same folders again must succeed and add nothing.
    ASSERT_TRUE(fakes::seedDemoLibrary(clips, backgrounds));
    EXPECT_EQ((*ClipStore::open(clips))->clips().size(), 2u);
    EXPECT_EQ((*BackgroundStore::open(backgrounds))->items().size(), 2);
}

}  // namespace

}  // namespace tavorix::testing
