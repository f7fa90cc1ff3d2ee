#include <QDir>

#include "DesktopTest.h"
#include "ScreenColours.h"

namespace tavorix::testing {

namespace {

using PointerTest = DesktopTest;

// The framing reset button (bottom right) turns mint once the framing differs from the default.
int resetMint(const QImage& window, double scale) {
    return ScreenColours::countOf(
        window, QRect(int(576 * scale), int(326 * scale), int(36 * scale), int(36 * scale)),
        ScreenColours::mint, 12);
}

// With a picture background the preview frames it: a drag on it moves the picture and never
// the window. A drag on the window's empty background moves the window.
TEST_F(PointerTest, ADragOnThePreviewFramesThePictureAndOneOnTheBackgroundMovesTheWindow) {
    startDesktop();
    session->click(at(firstPictureTile));
    // The framing control comes to full strength with an editable background.
    const QRect framing(int(330 * scale()), int(326 * scale()), int(280 * scale()),
                        int(40 * scale()));
    ASSERT_TRUE(waitUntil([&] {
        return ScreenColours::countOf(window(), framing, QColor(235, 241, 245), 10) > 80;
    })) << "the picture background was not chosen";
    ASSERT_EQ(resetMint(window(), scale()), 0);
    const QRect before = session->windowRect();
    window("desktop-framing-before");

    session->drag(at(previewMiddle), at(previewMiddle + QPointF(110, 30)), 12);
    ASSERT_TRUE(waitUntil([&] { return resetMint(window(), scale()) > 20; }))
        << "the drag did not frame the picture";
    window("desktop-framing-after");
    EXPECT_EQ(session->windowRect(), before) << "the drag on the preview moved the window";

    session->drag(at(emptyBackground), at(emptyBackground + QPointF(100, 60)), 12);
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = session->windowRect();
        return now.x() - before.x() > 60 && now.y() - before.y() > 30;
    })) << "the drag on the background did not move the window";
    EXPECT_TRUE(session->programRunning());
}

// The gear's menu is taller than the room under or over the gear: it opens beside it, so no entry
// lies under the pointer that opened it and none opens or is chosen by itself.
TEST_F(PointerTest, TheSettingsMenuOpensClearOfThePointer) {
    startDesktop();
    const QRect record = recordButton();
    const QRect gear = gearBeside(record);
    const QImage before = window();
    session->click(session->windowRect().topLeft() + gear.center());
    // The menu shows: a large panel of the surface colour left of the gear.
    const QRect left(int(100 * scale()), 0, gear.left() - int(100 * scale()), int(381 * scale()));
    ASSERT_TRUE(waitUntil([&] {
        return ScreenColours::countOf(window(), left, ScreenColours::surface, 3) >
               30000 * scale() * scale();
    })) << "the settings menu did not open";
    const QImage open = window("desktop-settings-menu");
    // The gear itself is not covered, so the pointer on it rests on no entry.
    int changed = 0;
    for (int y = gear.top() + 4; y < gear.bottom() - 4; ++y) {
        for (int x = gear.left() + 4; x < gear.right() - 4; ++x)
            changed +=
                ScreenColours::matches(open.pixel(x, y), QColor(before.pixel(x, y)), 40) ? 0 : 1;
    }
    EXPECT_LT(changed, gear.width() * gear.height() / 10) << "the menu covers the gear";
    session->key("Escape");
    EXPECT_TRUE(session->programRunning());
}

}  // namespace

}  // namespace tavorix::testing
