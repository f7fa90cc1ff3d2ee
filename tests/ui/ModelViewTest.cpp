/*
 * Follows the main window through whole tasks on the real model: a recording, the effect menus,
 * the clip and background strips, and the gear menu. Clicks go in through the window, and the
 * results are read from the model and from what the items show, so both directions of each binding
 * are covered. What the library or the cameras should hold at launch is set on the rig before
 * show, which starts it.
 */
#include <gtest/gtest.h>

#include "ModelScene.h"
#include "capture/CameraCapture.h"
#include "effects/Costume.h"

namespace tavorix::testing {

namespace {

using ModelViewTest = ModelSceneTest;

TEST_F(ModelViewTest, TheBadgeAndTheControlsFollowARealRecording) {
    rig.addClip("Reggel");
    show();
    // A clip and play-on-launch: the program starts in the loop.
    EXPECT_EQ(text("badge").toStdString(), "Loop");
    // The mode is set on the model, not by a click, so this checks that the badge follows the
    // model.
    model().loop()->setMode(SourceMode::live);
    EXPECT_EQ(text("badge").toStdString(), "Élő");

    click(scene_->item("recordButton"));
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(3));
    EXPECT_EQ(text("badge").toStdString(), "Felkészülés");
    EXPECT_TRUE(scene_->item("countdown")->isVisible());
    EXPECT_EQ(text("countdown"), "3");

    // Uses up the countdown of three; the next two seconds are recorded ones.
    rig.advance(3);
    ASSERT_EQ(model().recording()->phase(), Phase::recording());
    rig.advance(2);
    // Only the end is compared, the length limit of 0:30, so the test does not depend on how the
    // elapsed part is rounded.
    EXPECT_TRUE(text("badge").endsWith(" / 0:30")) << text("badge").toStdString();
    // Two seconds are too little to save, but the recording can be discarded, which leads back to
    // idle and to the live badge.
    EXPECT_FALSE(scene_->item("saveButton")->isEnabled());
    click(scene_->item("discardButton"));
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    EXPECT_EQ(text("badge").toStdString(), "Élő");
}

TEST_F(ModelViewTest, TheEffectMenusSetTheRealChoices) {
    show();
    click(scene_->item("costumeMenu"));
    clickWhenShown("costume-fox");
    EXPECT_EQ(model().effects()->costume(), Costume::fox);
    EXPECT_EQ(scene_->item("costumeMenu")->property("label").toString().toStdString(), "Róka");

    click(scene_->item("bodyMenu"));
    clickWhenShown("look-neon");
    // The set must hold neon and nothing else; the costume chosen above is kept apart from the
    // looks.
    EXPECT_EQ(model().effects()->looks(), std::set<Look>{Look::neon});
    click(scene_->item("bodyMenu"));
    clickWhenShown("bodyNone");
    EXPECT_TRUE(model().effects()->looks().empty());

    click(scene_->item("vanishMenu"));
    clickWhenShown("vanish-melt");
    EXPECT_EQ(model().effects()->vanish(), Vanish::melt);
    ASSERT_TRUE(scene_->item("returnButton")->isVisible());
    click(scene_->item("returnButton"));
    EXPECT_FALSE(model().effects()->vanish());
    EXPECT_TRUE(scene_->item("vanishMenu")->isVisible());
}

TEST_F(ModelViewTest, TheStripsPlayAClipAndChooseABackgroundOfTheRealLibrary) {
    rig.addClip("Reggel");
    rig.addClip("Este");
    const QString still = rig.addStill(Qt::darkCyan);
    // With clips in the library the program would start in the loop. Starting live makes the click
    // on the tile the sole cause of the switch to the loop.
    rig.settings->values["playOnLaunch"] = false;
    show();
    ASSERT_EQ(model().loop()->mode(), SourceMode::live);
    ASSERT_NE(scene_->find("clipTile-1"), nullptr);
    click(scene_->item("clipTile-1"));
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    // Tiles are numbered from zero in the order of the model's clips, so clipTile-1 is the second.
    EXPECT_EQ(model().clips()->selectedClipID(), model().clips()->clips()[1].id);
    EXPECT_TRUE(scene_->item("clipTile-1")->property("selected").toBool());

    // Background tiles are named by id, not by number. The variable keeps the bytes alive for the
    // pointers taken from it below.
    const QByteArray tile = "backgroundTile-" + still.toUtf8();
    click(scene_->item(tile.constData()));
    EXPECT_EQ(get("backgroundID").toString(), still);
    EXPECT_TRUE(scene_->item(tile.constData())->property("selected").toBool());
}

TEST_F(ModelViewTest, TheGearMenuSetsTheRealSwitchesAndCamera) {
    // The second camera has to be there before the rig starts; show adds "Front" itself.
    rig.plug("/dev/video2", "Side");
    show();
    click(scene_->item("settingsMenu"));
    clickWhenShown("mirrorPreview");
    EXPECT_FALSE(get("mirrorPreview").toBool());
    click(scene_->item("settingsMenu"));
    QQuickItem* broadcast = clickWhenShown("broadcastItem");
    ASSERT_NE(broadcast, nullptr);
    EXPECT_FALSE(get("broadcasting").toBool());
    EXPECT_EQ(broadcast->property("text").toString().toStdString(), "Adás indítása");

    // The id is known to the rig only by device path, and the picker's entry is named after it.
    const auto side = rig.cameraID("/dev/video2");
    ASSERT_TRUE(side);
    click(scene_->item("settingsMenu"));
    QObject* picker = scene_->root()->findChild<QObject*>("cameraPicker");
    ASSERT_NE(picker, nullptr);
    // Opened by its method, as the test has only the picker's object and no item to click.
    QMetaObject::invokeMethod(picker, "open");
    const QByteArray entry = "camera-" + side->toUtf8();
    clickWhenShown(entry.constData());
    EXPECT_EQ(get("cameraID").toString(), *side);
}

}  // namespace

}  // namespace tavorix::testing
