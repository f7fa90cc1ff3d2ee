#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <cmath>

#include "ModelScene.h"

namespace tavorix::testing {

namespace {

double number(QObject* object, const char* property) {
    return object->property(property).toDouble();
}

// Waits for an animated property to come to rest at `value` (animations last 0.12 s or 0.28 s;
// a loaded machine draws them late, so the wait is for the value, not for a time).
bool settlesAt(QObject* object, const char* property, double value) {
    return QTest::qWaitFor(
        [&] { return std::abs(object->property(property).toDouble() - value) < 1e-6; }, 5000);
}

TEST(FlatButton, ExpandingButtonsShareTheRowAndHuggingOnesFitTheirLabel) {
    Scene scene(R"(
        Item {
            width: 400; height: 100
            RowLayout {
                width: 400; spacing: 8
                FlatButton { objectName: "a"; text: "Egy"; expands: true }
                FlatButton { objectName: "b"; text: "Kettő"; expands: true }
                FlatButton { objectName: "c"; text: "Három"; expands: true }
                FlatButton { objectName: "d"; text: "Négy"; expands: true }
            }
            FlatButton { objectName: "hug"; y: 50; text: "Mentés" }
        })");
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_NEAR(scene.item(name)->width(), (400 - 3 * 8) / 4.0, 0.5) << name;
    QQuickItem* hug = scene.item("hug");
    QQuickItem* label = hug->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(hug->width(), label->implicitWidth() + 16, 0.5);
    EXPECT_GE(hug->height(), 34);
}

TEST(FlatButton, BrightensUnderThePointerOnlyWhenEnabledAndFadesWhenDisabled) {
    Scene scene(R"(
        Item {
            width: 300; height: 60
            FlatButton { objectName: "on"; x: 0; width: 140; text: "Be" }
            FlatButton { objectName: "off"; x: 150; width: 140; text: "Ki"; enabled: false }
        })");
    QQuickItem* on = scene.item("on");
    QQuickItem* off = scene.item("off");
    EXPECT_DOUBLE_EQ(on->opacity(), 1);
    EXPECT_DOUBLE_EQ(off->opacity(), 0.4);
    scene.hover(on);
    EXPECT_TRUE(settlesAt(on, "brightening", 0.06));
    scene.hover(off);
    EXPECT_TRUE(settlesAt(on, "brightening", 0));
    EXPECT_DOUBLE_EQ(number(off, "brightening"), 0);
}

TEST(FlatButton, ShrinksTo97PercentWhilePressed) {
    Scene scene(R"(
        Item { width: 200; height: 60; FlatButton { objectName: "b"; width: 180; text: "Nyomd" } })");
    QQuickItem* button = scene.item("b");
    const QPoint centre = button->mapToScene(QPointF(90, 17)).toPoint();
    QTest::mousePress(scene.window(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(settlesAt(button, "scale", 0.97));
    QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(settlesAt(button, "scale", 1));
}

// The source switch on the real model.
const QByteArray switchScene = R"(
    Item {
        id: root
        required property var model
        width: 220; height: 40
        property alias reduceMotion: sourceSwitch.reduceMotion
        SourceSwitch { id: sourceSwitch; width: 220; height: 34; model: root.model }
    })";

using SourceSwitch = ModelSceneTest;

TEST_F(SourceSwitch, LoopCannotBeChosenBeforeTheFirstClipAndSaysWhy) {
    show(switchScene);
    QQuickItem* loop = scene_->item("segment-loop");
    EXPECT_FALSE(loop->isEnabled());
    EXPECT_EQ(loop->property("tip").toString().toStdString(), "Előbb készíts egy felvételt");
    click(loop);
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);

    // The first clip is recorded.
    startRecording();
    recordUntil(5.0);
    model().recording()->finishRecording();
    ASSERT_TRUE(rig.waitFor([&] { return model().recording()->phase() == Phase::idle(); }));
    ASSERT_EQ(model().clips()->count(), 1);
    EXPECT_TRUE(loop->isEnabled());
    EXPECT_TRUE(loop->property("tip").toString().isEmpty());
    click(loop);
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_TRUE(scene_->item("segment-live")->property("tip").toString().isEmpty());
}

TEST_F(SourceSwitch, TheMarkerSlidesUnlessMotionIsReduced) {
    rig.addClip("Reggel");
    rig.settings->values["playOnLaunch"] = false;
    show(switchScene);
    QQuickItem* marker = scene_->item("selection");
    const double liveX = marker->x();
    const double loopX = liveX + marker->width();

    model().loop()->setMode(SourceMode::loop);
    EXPECT_LT(marker->x(), loopX - 1);  // still on its way
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(marker->x() - loopX) < 0.5; }, 5000));

    scene_->root()->setProperty("reduceMotion", true);
    model().loop()->setMode(SourceMode::live);
    EXPECT_NEAR(marker->x(), liveX, 0.5);
}

}  // namespace

}  // namespace tavorix::testing
