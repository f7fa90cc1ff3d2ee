#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "ModelScene.h"

namespace tavorix::testing {

namespace {

using KeyboardFocusTest = ModelSceneTest;

// The name of the item with the keyboard focus, or of the nearest named item around it.
QString focusName(QQuickWindow* window) {
    for (QQuickItem* item = window->activeFocusItem(); item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

// Tab walks the controls as the window lays them out: the switch, the clip length, record and
// the gear, the strips, the effect menus, then the sliders and buttons under them. Every stop
// shows the mint ring, and Return presses a focused button as Space does.
TEST_F(KeyboardFocusTest, TabFollowsTheLayoutAndEachStopShowsItsRing) {
    rig.addClip("Reggel");
    rig.addClip("Este");
    // Two clips and play-on-launch: the loop; no background.
    show();
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    ASSERT_EQ(get("backgroundID").toString(), "none");
    scene_->window()->grabWindow();
    scene_->window()->requestActivate();
    QStringList order;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(scene_->window(), Qt::Key_Tab);
        QQuickItem* focused = scene_->window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->property("visualFocus").toBool())
            << focusName(scene_->window()).toStdString();
        order << focusName(scene_->window());
    }
    const QStringList expected{
        "segment-live",        "segment-loop",  "lengthSlider", "recordButton",
        "settingsMenu",        "clipTile-0",    "clipTile-1",   "backgroundTile-none",
        "backgroundTile-blur", "addBackground", "vanishMenu",   "bodyMenu",
        "figureMenu",          "costumeMenu",   "zoomSlider",   "zoomStop-1",
        "zoomStop-1.25",       "zoomStop-1.5",  "zoomStop-2",   "segment-live"};
    EXPECT_EQ(order, expected);

    // Back to the record button; Return presses it.
    while (focusName(scene_->window()) != "recordButton")
        QTest::keyClick(scene_->window(), Qt::Key_Backtab);
    QTest::keyClick(scene_->window(), Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(3));
}

}  // namespace

}  // namespace tavorix::testing
