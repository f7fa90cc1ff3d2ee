#include "ContentScene.h"
#include "model/EffectKind.h"

namespace tavorix::testing {

namespace {

using CostumeKind = EffectKind::CostumeKind;
using LookKind = EffectKind::LookKind;
using VanishKind = EffectKind::VanishKind;
using WalkerKind = EffectKind::WalkerKind;

// Looks as the model's effects hold them.
QVariantList lookList(std::initializer_list<LookKind> looks) {
    QVariantList list;
    for (LookKind look : looks)
        list.append(int(look));
    return list;
}

const QColor mint = QColor::fromRgbF(0.24, 0.88, 0.75);
const QColor surface = QColor::fromRgbF(0.125, 0.145, 0.169);

class EffectMenusTest : public ContentSceneTest {
protected:
    QVariantList looks() {
        QVariantList list;
        for (const QVariant& look : get("looks").toList())
            list.append(look.toInt());
        return list;
    }
};

TEST_F(EffectMenusTest, MenuLabelsColoursAndTipsFollowTheActiveEntries) {
    QQuickItem* body = scene_.item("bodyMenu");
    QQuickItem* figure = scene_.item("figureMenu");
    QQuickItem* costume = scene_.item("costumeMenu");
    EXPECT_EQ(body->property("label").toString().toStdString(), "Testeffekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), surface);
    EXPECT_EQ(body->property("tip").toString().toStdString(), "Testeffekt");

    set("looks", lookList({LookKind::Fire, LookKind::Neon}));
    EXPECT_EQ(body->property("label").toString().toStdString(), "2 effekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), mint);
    EXPECT_EQ(body->property("tip").toString().toStdString(),
              "Testeffekt: Neon körvonal, Lángaura");
    EXPECT_EQ(figure->property("label").toString().toStdString(), "Háttér, figura");

    set("looks", lookList({LookKind::Fireworks}));
    set("walker", int(WalkerKind::Dog));
    EXPECT_EQ(body->property("label").toString().toStdString(), "Testeffekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), surface);
    EXPECT_EQ(figure->property("label").toString().toStdString(), "2 effekt");
    EXPECT_EQ(figure->property("tip").toString().toStdString(), "Háttér, figura: Tűzijáték, Kutya");
    set("walker", int(WalkerKind::NoWalker));
    EXPECT_EQ(figure->property("label").toString().toStdString(), "Tűzijáték");

    set("costume", int(CostumeKind::Astronaut));
    EXPECT_EQ(costume->property("label").toString().toStdString(), "Űrhajós");
    EXPECT_EQ(costume->property("fill").value<QColor>(), mint);
}

TEST_F(EffectMenusTest, BodyNoneClearsTheBodyLooksButKeepsTheFireworks) {
    set("looks", lookList({LookKind::Cartoon, LookKind::Clones, LookKind::Fireworks}));
    click(scene_.item("bodyMenu"));
    clickWhenShown("bodyNone");
    EXPECT_EQ(looks(), lookList({LookKind::Fireworks}));
}

TEST_F(EffectMenusTest, LookSwitchesFlipTheirLookAndStayInStepWithTheModel) {
    click(scene_.item("bodyMenu"));
    QQuickItem* neon = clickWhenShown("look-neon");
    ASSERT_NE(neon, nullptr);
    EXPECT_EQ(looks(), lookList({LookKind::Neon}));
    EXPECT_TRUE(neon->property("checked").toBool());
    // The model changes by itself: the switch follows, its binding intact.
    set("looks", lookList({}));
    EXPECT_FALSE(neon->property("checked").toBool());
    set("looks", lookList({LookKind::Neon, LookKind::Fire}));
    EXPECT_TRUE(neon->property("checked").toBool());
    click(scene_.item("bodyMenu"));
    clickWhenShown("look-neon");
    EXPECT_EQ(looks(), lookList({LookKind::Fire}));
}

TEST_F(EffectMenusTest, WalkerAndCostumeChoicesSwitchOnAndOffAndApply) {
    click(scene_.item("figureMenu"));
    clickWhenShown("walker-bear");
    EXPECT_EQ(get("walker").toInt(), int(WalkerKind::Bear));
    EXPECT_EQ(get("effectsApplied").toInt(), 1);
    click(scene_.item("figureMenu"));
    clickWhenShown("walker-bear");
    EXPECT_EQ(get("walker").toInt(), int(WalkerKind::NoWalker));
    EXPECT_EQ(get("effectsApplied").toInt(), 2);

    set("costume", int(CostumeKind::Fox));
    click(scene_.item("costumeMenu"));
    clickWhenShown("costume-robot");
    EXPECT_EQ(get("costume").toInt(), int(CostumeKind::Robot));
    click(scene_.item("costumeMenu"));
    clickWhenShown("costumeNone");
    EXPECT_EQ(get("costume").toInt(), int(CostumeKind::NoCostume));
    EXPECT_EQ(get("effectsApplied").toInt(), 4);
}

TEST_F(EffectMenusTest, AVanishIsReplacedByTheWayBack) {
    EXPECT_FALSE(scene_.item("returnButton")->isVisible());
    click(scene_.item("vanishMenu"));
    clickWhenShown("vanish-melt");
    EXPECT_EQ(get("vanish").toInt(), int(VanishKind::Melt));
    EXPECT_FALSE(scene_.item("vanishMenu")->isVisible());
    QQuickItem* back = scene_.item("returnButton");
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->property("text").toString().toStdString(), "Visszatérés");
    click(back);
    EXPECT_EQ(get("vanish").toInt(), int(VanishKind::NoVanish));
    EXPECT_TRUE(scene_.item("vanishMenu")->isVisible());
}

TEST_F(EffectMenusTest, TheGearMenuSetsTheSwitchesTheCameraAndTheBroadcast) {
    set("cameras", QVariantList{QVariantMap{{"uid", "front"}, {"name", "Elülső"}},
                                QVariantMap{{"uid", "usb"}, {"name", "USB kamera"}}});
    set("cameraID", "front");
    click(scene_.item("settingsMenu"));
    clickWhenShown("mirrorPreview");
    EXPECT_FALSE(get("mirrorPreview").toBool());
    click(scene_.item("settingsMenu"));
    clickWhenShown("pipeWireCamera");
    EXPECT_FALSE(get("pipeWireCamera").toBool());
    click(scene_.item("settingsMenu"));
    QQuickItem* broadcast = clickWhenShown("broadcastItem");
    ASSERT_NE(broadcast, nullptr);
    EXPECT_FALSE(get("broadcasting").toBool());
    EXPECT_EQ(broadcast->property("text").toString().toStdString(), "Adás indítása");
    click(scene_.item("settingsMenu"));
    QObject* picker = scene_.root()->findChild<QObject*>("cameraPicker");
    ASSERT_NE(picker, nullptr);
    QMetaObject::invokeMethod(picker, "open");
    clickWhenShown("camera-usb");
    EXPECT_EQ(get("cameraID").toString(), "usb");
}

TEST_F(EffectMenusTest, InstallingTheOwnCameraIsOfferedOnlyWhenItCanHelp) {
    QQuickItem* gear = scene_.item("settingsMenu");
    EXPECT_TRUE(gear->property("offersInstall").toBool());
    setTarget("OBS Virtual Camera", "OBS Virtual Camera");
    EXPECT_TRUE(gear->property("offersInstall").toBool());
    setTarget("Tavorix", "Tavorix");
    EXPECT_FALSE(gear->property("offersInstall").toBool());
    setTarget("", "");
    installer()->setProperty("isBundled", false);
    EXPECT_FALSE(gear->property("offersInstall").toBool());

    installer()->setProperty("isBundled", true);
    click(gear);
    clickWhenShown("installItem");
    EXPECT_EQ(installer()->property("installs").toInt(), 1);
    EXPECT_EQ(text("installerLine").toStdString(), "Telepítés…");
}

TEST_F(EffectMenusTest, TheZoomSnapsToItsStopsAndRestsWhileRecording) {
    QQuickItem* slider = scene_.item("zoomSlider");
    const std::pair<double, double> moves[] = {{1.27, 1.25}, {1.30, 1.30}, {1.97, 2}};
    for (const auto& [value, stored] : moves) {
        slider->setProperty("value", value);
        QMetaObject::invokeMethod(slider, "moved");
        EXPECT_DOUBLE_EQ(get("zoom").toDouble(), stored) << value;
    }
    set("zoom", 1.3);
    EXPECT_EQ(text("zoomText").toStdString(), "1,3×");
    click(scene_.item("zoomStop-1.5"));
    EXPECT_DOUBLE_EQ(get("zoom").toDouble(), 1.5);
    EXPECT_EQ(text("zoomText").toStdString(), "1,5×");

    EXPECT_EQ(text("zoomControl", "tip").toStdString(), "Közelítés");
    setPhase("recording");
    EXPECT_FALSE(scene_.item("zoomRow")->isEnabled());
    EXPECT_EQ(text("zoomControl", "tip").toStdString(), "Felvétel közben nem állítható");
    EXPECT_FALSE(scene_.item("framingRow")->isEnabled());
}

TEST_F(EffectMenusTest, TheFramingControlNeedsACustomBackgroundAndResetsToTheDefault) {
    QQuickItem* control = scene_.item("framingControl");
    EXPECT_DOUBLE_EQ(control->opacity(), 0.45);
    EXPECT_FALSE(scene_.item("framingRow")->isEnabled());
    EXPECT_EQ(text("framingCaption").toStdString(), "Saját háttérnél állítható");

    set("editableBackground", "strand.jpg");
    EXPECT_DOUBLE_EQ(control->opacity(), 1);
    EXPECT_TRUE(scene_.item("framingRow")->isEnabled());
    EXPECT_EQ(text("framingCaption").toStdString(), "Mozgatás: húzd az előnézeten");
    QQuickItem* reset = scene_.item("framingReset");
    EXPECT_FALSE(reset->isEnabled());
    set("framing", QVariantMap{{"zoom", 1.0}, {"x", 0.0}, {"y", 0.25}});
    EXPECT_TRUE(reset->isEnabled());
    click(reset);
    EXPECT_EQ(get("framing").toMap(), (QVariantMap{{"zoom", 1}, {"x", 0}, {"y", 0}}));
    EXPECT_FALSE(reset->isEnabled());

    QQuickItem* slider = scene_.item("framingSlider");
    slider->setProperty("value", 2.5);
    QMetaObject::invokeMethod(slider, "moved");
    EXPECT_DOUBLE_EQ(get("framing").toMap().value("zoom").toDouble(), 2.5);
    EXPECT_EQ(text("framingText").toStdString(), "2,5×");
}

}  // namespace

}  // namespace tavorix::testing
