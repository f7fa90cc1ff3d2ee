#include <QDir>

#include "DesktopTest.h"
#include "ScreenColours.h"

namespace tavorix::testing {

namespace {

using PointerTest = DesktopTest;

// The framing reset button (bottom right) turns mint once the framing differs from the default.
int resetMint(const QImage& window, double scale) {
    return ScreenColours::countOf(window, QRect(int(576 * scale), int(326 * scale), int(36 * scale),
                                                int(36 * scale)),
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

}  // namespace

}  // namespace tavorix::testing
