#include "DesktopTest.h"
#include "ScreenColours.h"

namespace tavorix::testing {

namespace {

using ScaleTest = DesktopTest;

// At QT_SCALE_FACTOR=1.5 the window is half as large again, and the four effect menus hold
// their labels inside their buttons.
TEST_F(ScaleTest, AtOneAndAHalfTheWindowGrowsAndTheMenusHoldTheirLabels) {
    DesktopSession::Options options;
    options.scale = 1.5;
    startDesktop(options);
    const QRect frame = session->windowRect();
    EXPECT_NEAR(frame.width(), 930, 2);
    const QImage picture = window("desktop-scale-1.5");
    // The effects row: 16 points under the strips, 34 points high.
    const QRect row(int(8 * 1.5), int(284 * 1.5), int(604 * 1.5), int(34 * 1.5));
    const auto read =
        ScreenColours::readButtonRow(picture, row, {ScreenColours::surface}, ScreenColours::base);
    EXPECT_EQ(read.buttons.size(), 4u);
    EXPECT_TRUE(read.labelsInside);
}

}  // namespace

}  // namespace tavorix::testing
