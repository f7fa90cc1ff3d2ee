#include "effects/vanish/BackgroundPlate.h"

#include <gtest/gtest.h>

#include "fakes/TestPictures.h"
#include "imaging/exec/RenderContext.h"

namespace tavorix {
namespace {

const QColor personColour(230, 20, 200);
constexpr Rect frame{0, 0, 1920, 1080};

// The room: vertical stripes 120 pixels wide, alternately light and dark, a different hue in
// each; a blurred guess of it is far from the real stripes.
QColor stripe(int x) {
    const int n = x / 120;
    return n % 2 == 0 ? QColor(40 + 10 * n, 200, 60) : QColor(20, 30, 40 + 10 * n);
}

// The room with a person over columns [x0, x1) from the bottom up to row 300 (row 0 at the top).
QImage scene(int x0, int x1) {
    QImage bitmap(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x)
            bitmap.setPixelColor(x, y, x >= x0 && x < x1 && y >= 300 ? personColour : stripe(x));
    }
    return bitmap;
}

// A room of one colour with the same person.
QImage plainScene(int x0, int x1, QColor room) {
    QImage bitmap = scene(x0, x1);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            if (!(x >= x0 && x < x1 && y >= 300))
                bitmap.setPixelColor(x, y, room);
        }
    }
    return bitmap;
}

// The mask of that person at 192 × 108.
PixelBuffer personMask(int x0, int x1) {
    return fakes::rectangleMask(192, 108, x0 / 10, 30, x1 / 10, 108);
}

QImage updated(BackgroundPlate& plate, int x0, int x1) {
    const Image room = plate.update(Image::fromBitmap(scene(x0, x1)), personMask(x0, x1));
    return RenderContext::renderBitmap(room, frame);
}

TEST(BackgroundPlateTest, AFirstGuessIsOpaqueAndFillsThePersonFromAroundThem) {
    BackgroundPlate plate;
    const QImage room = updated(plate, 720, 1200);
    EXPECT_TRUE(plate.remembers());
    for (int y = 0; y < 1080; y += 7) {
        for (int x = 0; x < 1920; x += 7)
            ASSERT_EQ(room.pixelColor(x, y).alpha(), 255) << x << "," << y;
    }
    // Where the person stood: a smooth mixture of the stripes around, not the person.
    for (int x = 800; x < 1120; x += 40) {
        const QColor c = room.pixelColor(x, 800);
        EXPECT_FALSE(fakes::near(c, personColour, 60)) << x;
        EXPECT_FALSE(fakes::near(c, stripe(x), 20)) << x;
        EXPECT_NEAR(c.red(), room.pixelColor(x + 20, 800).red(), 25) << x;
    }
    // Away from the person, the room as it is.
    for (int x : {100, 400, 1500, 1850})
        EXPECT_TRUE(fakes::near(room.pixelColor(x, 500), stripe(x), 2)) << x;
}

TEST(BackgroundPlateTest, ANeverSeenPartContinuesTheRoomAroundIt) {
    BackgroundPlate plate;
    const QImage room = updated(plate, 720, 1200);
    // The person's place, never seen: beside each side of it the stripe next to that side, and
    // across it the colours run from the one to the other rather than settle on one mean.
    for (int y = 500; y < 1080; y += 200) {
        const QColor left = room.pixelColor(740, y);
        const QColor right = room.pixelColor(1180, y);
        EXPECT_TRUE(fakes::near(left, stripe(700), 40)) << y;
        EXPECT_TRUE(fakes::near(right, stripe(1230), 40)) << y;
        EXPECT_GT(right.green() - left.green(), 100) << y;
        EXPECT_GT(right.red() - left.red(), 80) << y;
    }
}

TEST(BackgroundPlateTest, ANeverSeenPartFollowsAChangedRoomWithinAFewLearnings) {
    BackgroundPlate plate;
    updated(plate, 720, 1200);
    const QColor dim(90, 60, 30);
    QImage room;
    for (int i = 0; i < BackgroundPlate::fillEvery; ++i) {
        room = RenderContext::renderBitmap(
            plate.update(Image::fromBitmap(plainScene(720, 1200, dim)), personMask(720, 1200)),
            frame);
    }
    for (int x = 800; x < 1120; x += 40)
        EXPECT_TRUE(fakes::near(room.pixelColor(x, 800), dim, 8)) << x;
}

TEST(BackgroundPlateTest, TheRoomBehindAPersonWhoMovesAsideIsLearnt) {
    BackgroundPlate plate;
    updated(plate, 240, 600);
    const QImage room = updated(plate, 1200, 1560);
    // Behind the first place, seen in the second frame; behind the second, seen in the first.
    for (int x = 260; x < 580; x += 20) {
        EXPECT_TRUE(fakes::near(room.pixelColor(x, 800), stripe(x), 2)) << x;
        EXPECT_TRUE(fakes::near(room.pixelColor(x + 960, 800), stripe(x + 960), 2)) << x + 960;
    }
}

TEST(BackgroundPlateTest, ThePlaceOfAPersonWhoMovedIsKnownUnlessFramesPausedInBetween) {
    struct Case {
        const char* name;
        double later;
        bool known;
    };
    const Case cases[] = {
        {"a frame later", 1.0 / 30, true},
        {"most of a second later", 0.9, true},
        {"after a pause", 1.5, false},
        {"with the clock gone back", -1, false},
    };
    for (const Case& c : cases) {
        BackgroundPlate plate;
        plate.learn(Image::fromBitmap(scene(240, 600)), personMask(240, 600), 100);
        const Image now = Image::fromBitmap(scene(1200, 1560));
        plate.learn(now, personMask(1200, 1560), 100 + c.later);
        const QImage room =
            RenderContext::renderBitmap(plate.room(now, personMask(1200, 1560)), frame);
        int known = 0;
        for (int x = 1220; x < 1540; x += 20)
            known += fakes::near(room.pixelColor(x, 800), stripe(x), 2);
        EXPECT_EQ(known, c.known ? 16 : 0) << c.name;
    }
}

TEST(BackgroundPlateTest, AForgottenRoomIsGuessedAfresh) {
    BackgroundPlate plate;
    updated(plate, 240, 600);
    plate.forget();
    EXPECT_FALSE(plate.remembers());
    const QImage room = updated(plate, 1200, 1560);
    int guessed = 0;
    for (int x = 1220; x < 1540; x += 20)
        guessed += !fakes::near(room.pixelColor(x, 800), stripe(x), 20);
    EXPECT_GT(guessed, 12);
}

}  // namespace
}  // namespace tavorix
