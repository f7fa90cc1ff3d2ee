#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "ContentScene.h"

namespace tavorix::testing {

namespace {

using ContentViewTest = ContentSceneTest;

TEST_F(ContentViewTest, TheBadgeFollowsThePhaseAndMode) {
    struct Case {
        const char* phase;
        const char* mode;
        double elapsed;
        const char* text;
    } const cases[] = {
        {"countdown(3)", "live", 0, "Felkészülés"},
        {"idle", "loop", 0, "Loop"},
        {"idle", "live", 0, "Élő"},
        {"recording", "live", 4.9, "0:04 / 0:30"},
        {"recording", "live", 65.7, "1:05 / 0:30"},
        {"saving", "live", 6, "Mentés…"},
    };
    for (const auto& c : cases) {
        set("mode", modeValue(c.mode));
        set("elapsed", c.elapsed);
        set("phaseText", c.phase);
        EXPECT_EQ(text("badge").toStdString(), c.text) << c.phase << " " << c.mode;
    }
}

TEST_F(ContentViewTest, SavingNeedsFiveSecondsAndTheProgressStaysFull) {
    set("phaseText", "recording");
    set("elapsed", 4.9);
    EXPECT_FALSE(scene_.item("saveButton")->isEnabled());
    EXPECT_TRUE(scene_.item("discardButton")->isEnabled());
    EXPECT_DOUBLE_EQ(scene_.item("progress")->property("value").toDouble(), 4.9);
    set("elapsed", 5.0);
    EXPECT_TRUE(scene_.item("saveButton")->isEnabled());
    set("elapsed", 40.0);
    EXPECT_DOUBLE_EQ(scene_.item("progress")->property("value").toDouble(), 30);
    set("phaseText", "saving");
    EXPECT_FALSE(scene_.item("saveButton")->isEnabled());
    EXPECT_FALSE(scene_.item("discardButton")->isEnabled());
}

TEST_F(ContentViewTest, TheStatusDotAndLineSayWhereThePictureGoes) {
    setTarget("obs", "OBS Virtual Camera");
    QQuickItem* dot = scene_.item("statusDot");
    EXPECT_EQ(dot->property("statusText").toString().toStdString(),
              "A meeting appban válaszd ezt: OBS Virtual Camera");
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(0.24, 0.88, 0.75));
    setTarget("tavorix", "Tavorix");
    EXPECT_TRUE(text("status").startsWith(QString::fromUtf8(
        "A böngészők és a PipeWire-kamerát használó appok már látják: Tavorix.")));
    setTarget("", "");
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(1, 0.75, 0.35));
    set("broadcasting", false);
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(0.58, 0.635, 0.69));
    EXPECT_EQ(text("status").toStdString(), "A virtuális kamera szünetel");

    set("mode", modeValue("loop"));
    set("selectedHasBackground", true);
    EXPECT_EQ(text("status").toStdString(), "Ez a klip a felvételkor beállított hátterével megy.");
    EXPECT_FALSE(scene_.item("blurRow")->isVisible());
}

TEST_F(ContentViewTest, TheRecordButtonNeedsACameraAndThePermissionButtonShowsOnlyLive) {
    QQuickItem* record = scene_.item("recordButton");
    EXPECT_TRUE(record->isEnabled());
    set("cameraDenied", true);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_TRUE(scene_.item("permissionButton")->isVisible());
    set("mode", modeValue("loop"));
    EXPECT_FALSE(scene_.item("permissionButton")->isVisible());
    set("cameraDenied", false);
    set("cameras", QVariantList{});
    EXPECT_FALSE(record->isEnabled());
}

TEST_F(ContentViewTest, PreviewFramingOnlyWhileIdleWithAnEditableBackground) {
    QQuickItem* preview = scene_.item("previewView");
    EXPECT_FALSE(preview->property("draggable").toBool());
    set("editableBackground", "strand.jpg");
    EXPECT_TRUE(preview->property("draggable").toBool());
    EXPECT_TRUE(preview->property("zoomable").toBool());
    // A drag at zoom 1 first magnifies to 1.2, then moves.
    QMetaObject::invokeMethod(preview, "dragged", Q_ARG(double, 0.02), Q_ARG(double, 0.0));
    const QVariantMap framing = get("framing").toMap();
    EXPECT_DOUBLE_EQ(framing.value("zoom").toDouble(), 1.2);
    EXPECT_NEAR(framing.value("x").toDouble(), 0.2, 1e-9);
    set("phaseText", "recording");
    EXPECT_FALSE(preview->property("draggable").toBool());
}

TEST_F(ContentViewTest, LaysOutThePreviewTheControlColumnAndTheStrips) {
    QQuickItem* preview = scene_.item("preview");
    const QPointF origin = preview->mapToScene(QPointF());
    EXPECT_EQ(origin, QPointF(0, 0));
    EXPECT_EQ(preview->size(), QSizeF(368, 207));
    QQuickItem* column = scene_.item("controlColumn");
    EXPECT_EQ(column->mapToScene(QPointF()), QPointF(368 + 16, 16));
    EXPECT_NEAR(column->width(), 620 - 368 - 32, 0.5);
    QQuickItem* strips = scene_.item("stripsRow");
    EXPECT_EQ(strips->mapToScene(QPointF()), QPointF(16, 207 + 16));
    EXPECT_NEAR(scene_.item("backgroundStrip")->width(), 318, 0.5);
}

}  // namespace

}  // namespace tavorix::testing
