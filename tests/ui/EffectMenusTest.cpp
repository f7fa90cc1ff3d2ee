/*
 * Drives the effect, gear, zoom and framing controls of the main window over the real model on
 * fake devices. Each test prepares the rig, calls show, then either clicks through a menu and
 * reads the model, or changes the model and reads the properties of the items. Where it matters
 * that a choice reaches the picture, the engine's renderer is asked as well. Menu entries live in
 * pop-ups, so a click on the menu has to come before clickWhenShown, which waits for the pop-up to
 * open.
 */
#include "ModelScene.h"
#include "effects/EffectRenderer.h"
#include "fakes/FakeSink.h"
#include "model/EffectKind.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix::testing {

namespace {

// Looks as the model's effects hold them.
QVariantList lookList(std::initializer_list<Look> looks) {
    // The kinds are stored as plain ints, as looks() does below, so the two lists compare equal
    // element by element.
    QVariantList list;
    for (Look look : looks)
        list.append(int(EffectKind::kind(look)));
    return list;
}

// The fill of a menu button with an active entry; surface is the fill of one without.
const QColor mint = QColor::fromRgbF(0.24, 0.88, 0.75);
const QColor surface = QColor::fromRgbF(0.125, 0.145, 0.169);

class EffectMenusTest : public ModelSceneTest {
protected:
    // Each entry is turned into an int first, so that a comparison with lookList does not hang on
    // the type the model publishes.
    QVariantList looks() {
        QVariantList list;
        for (const QVariant& look : get("looks").toList())
            list.append(look.toInt());
        return list;
    }
    // The costume and the walker the engine draws.
    std::pair<std::optional<Costume>, std::optional<Walker>> drawn() {
        // Both choices are copied out inside the callback, so nothing refers to the renderer once
        // syncEffects has returned.
        std::pair<std::optional<Costume>, std::optional<Walker>> choices;
        model().engine().syncEffects([&](const EffectRenderer& effects) {
            choices = {effects.costume(), effects.walker()};
        });
        return choices;
    }
    // The loopback device the engine finds from now on; none when absent.
    void loopbackBecomes(std::optional<VirtualCameraTarget> device) {
        // The fake device changes on the engine's queue, where the engine reads it, and its old
        // target is dropped in the same step. The model learns of the change only as time passes,
        // hence the wait of up to ten simulated seconds. A failed assertion leaves this helper,
        // not the test that called it.
        onEngine([&] {
            rig.loopback->deviceExists = device.has_value();
            if (device)
                rig.loopback->device = *device;
            rig.loopback->target.reset();
        });
        ASSERT_TRUE(advanceUntil([&] { return model().output()->target() == device; }));
    }
};

// A menu with no active entry shows its own title on the plain surface, one with a single entry
// shows that entry's name, and one with more shows their number. The tip names the entries after
// the title once there are several.
TEST_F(EffectMenusTest, MenuLabelsColoursAndTipsFollowTheActiveEntries) {
    show();
    EffectsModel& effects = *model().effects();
    QQuickItem* body = scene_->item("bodyMenu");
    QQuickItem* figure = scene_->item("figureMenu");
    QQuickItem* costume = scene_->item("costumeMenu");
    EXPECT_EQ(body->property("label").toString().toStdString(), "Testeffekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), surface);
    EXPECT_EQ(body->property("tip").toString().toStdString(), "Testeffekt");

    // The looks go in as fire, neon, yet the tip lists neon first: its order does not depend on
    // the order of the call.
    effects.setLooks({Look::fire, Look::neon});
    EXPECT_EQ(body->property("label").toString().toStdString(), "2 effekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), mint);
    EXPECT_EQ(body->property("tip").toString().toStdString(),
              "Testeffekt: Neon körvonal, Lángaura");
    EXPECT_EQ(figure->property("label").toString().toStdString(), "Háttér, figura");

    // setLooks replaces the whole set, so fire and neon go and the body menu falls back to its
    // title. Fireworks count for the figure menu, where the dog makes the second entry.
    effects.setLooks({Look::fireworks});
    effects.setWalker(Walker::dog);
    EXPECT_EQ(body->property("label").toString().toStdString(), "Testeffekt");
    EXPECT_EQ(body->property("fill").value<QColor>(), surface);
    EXPECT_EQ(figure->property("label").toString().toStdString(), "2 effekt");
    EXPECT_EQ(figure->property("tip").toString().toStdString(), "Háttér, figura: Tűzijáték, Kutya");
    // With the dog gone one entry is left, so the label changes from the number back to a name.
    effects.setWalker(std::nullopt);
    EXPECT_EQ(figure->property("label").toString().toStdString(), "Tűzijáték");

    effects.setCostume(Costume::astronaut);
    EXPECT_EQ(costume->property("label").toString().toStdString(), "Űrhajós");
    EXPECT_EQ(costume->property("fill").value<QColor>(), mint);
}

// Looks of two menus share one set in the model. The "none" entry of the body menu must take out
// cartoon and clones and leave the fireworks, which belong to the figure menu.
TEST_F(EffectMenusTest, BodyNoneClearsTheBodyLooksButKeepsTheFireworks) {
    show();
    model().effects()->setLooks({Look::cartoon, Look::clones, Look::fireworks});
    click(scene_->item("bodyMenu"));
    clickWhenShown("bodyNone");
    EXPECT_EQ(looks(), lookList({Look::fireworks}));
}

TEST_F(EffectMenusTest, LookSwitchesFlipTheirLookAndStayInStepWithTheModel) {
    show();
    click(scene_->item("bodyMenu"));
    QQuickItem* neon = clickWhenShown("look-neon");
    ASSERT_NE(neon, nullptr);
    EXPECT_EQ(looks(), lookList({Look::neon}));
    EXPECT_TRUE(neon->property("checked").toBool());
    // The model changes by itself: the switch follows, its binding intact.
    model().effects()->setLooks({});
    EXPECT_FALSE(neon->property("checked").toBool());
    // A second look beside neon must not disturb the switch: it shows whether neon is in the set,
    // not whether it is the only one.
    model().effects()->setLooks({Look::neon, Look::fire});
    EXPECT_TRUE(neon->property("checked").toBool());
    // The menu is opened again for the second click, which takes neon out and leaves fire alone.
    click(scene_->item("bodyMenu"));
    clickWhenShown("look-neon");
    EXPECT_EQ(looks(), lookList({Look::fire}));
}

// Walkers and costumes are single choices: clicking the active one clears it, clicking another
// replaces it. Each step is checked twice, in the model and in what the engine draws, so a choice
// that stops at the model fails.
TEST_F(EffectMenusTest, WalkerAndCostumeChoicesSwitchOnAndOffAndApply) {
    show();
    click(scene_->item("figureMenu"));
    clickWhenShown("walker-bear");
    EXPECT_EQ(model().effects()->walker(), Walker::bear);
    EXPECT_EQ(drawn().second, Walker::bear);
    click(scene_->item("figureMenu"));
    clickWhenShown("walker-bear");
    EXPECT_EQ(model().effects()->walker(), std::nullopt);
    EXPECT_EQ(drawn().second, std::nullopt);

    // The fox is set directly, so the click on the robot is tested as a replacement and not as a
    // first choice.
    model().effects()->setCostume(Costume::fox);
    click(scene_->item("costumeMenu"));
    clickWhenShown("costume-robot");
    EXPECT_EQ(model().effects()->costume(), Costume::robot);
    EXPECT_EQ(drawn().first, Costume::robot);
    click(scene_->item("costumeMenu"));
    clickWhenShown("costumeNone");
    EXPECT_EQ(model().effects()->costume(), std::nullopt);
    EXPECT_EQ(drawn(), std::make_pair(std::optional<Costume>(), std::optional<Walker>()));
}

// The vanish menu and the return button take turns: while a vanish is set, only the button is
// visible, and pressing it clears the vanish and brings the menu back.
TEST_F(EffectMenusTest, AVanishIsReplacedByTheWayBack) {
    show();
    EXPECT_FALSE(scene_->item("returnButton")->isVisible());
    click(scene_->item("vanishMenu"));
    clickWhenShown("vanish-melt");
    EXPECT_EQ(model().effects()->vanish(), Vanish::melt);
    EXPECT_FALSE(scene_->item("vanishMenu")->isVisible());
    QQuickItem* back = scene_->item("returnButton");
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->property("text").toString().toStdString(), "Visszatérés");
    click(back);
    EXPECT_EQ(model().effects()->vanish(), std::nullopt);
    EXPECT_TRUE(scene_->item("vanishMenu")->isVisible());
}

TEST_F(EffectMenusTest, TheGearMenuSetsTheSwitchesTheCameraAndTheBroadcast) {
    // Plugged before show, which adds the front camera and starts the rig. The front camera is
    // still the one selected at first, so choosing the USB camera below is a real change.
    rig.plug("/dev/video2", "USB kamera");
    show();
    const auto front = rig.cameraID("/dev/video0");
    const auto usb = rig.cameraID("/dev/video2");
    ASSERT_TRUE(front && usb);
    ASSERT_EQ(get("cameraID").toString(), *front);
    click(scene_->item("settingsMenu"));
    clickWhenShown("mirrorPreview");
    // A single click is expected to leave the switch off, so this relies on it being on at the
    // start; the same goes for the two that follow.
    EXPECT_FALSE(get("mirrorPreview").toBool());
    click(scene_->item("settingsMenu"));
    clickWhenShown("pipeWireCamera");
    EXPECT_FALSE(get("pipeWireCamera").toBool());
    click(scene_->item("settingsMenu"));
    QQuickItem* broadcast = clickWhenShown("broadcastItem");
    ASSERT_NE(broadcast, nullptr);
    EXPECT_FALSE(get("broadcasting").toBool());
    // Once the broadcast has stopped, the entry offers to start it again.
    EXPECT_EQ(broadcast->property("text").toString().toStdString(), "Adás indítása");
    click(scene_->item("settingsMenu"));
    // The picker is looked up as a plain object and opened by calling its open method by name,
    // with the gear menu already open around it.
    QObject* picker = scene_->root()->findChild<QObject*>("cameraPicker");
    ASSERT_NE(picker, nullptr);
    QMetaObject::invokeMethod(picker, "open");
    // Kept in a variable because clickWhenShown takes a bare pointer, which must stay valid
    // through the call.
    const QByteArray entry = "camera-" + usb->toUtf8();
    clickWhenShown(entry.constData());
    EXPECT_EQ(get("cameraID").toString(), *usb);
}

// The offer stands while the engine finds no device or the OBS one, and goes once it finds the
// app's own. It also needs an installer that is bundled.
TEST_F(EffectMenusTest, InstallingTheOwnCameraIsOfferedOnlyWhenItCanHelp) {
    // The fake's state is replaced before show starts the rig; from then on loopbackBecomes
    // changes this same state.
    rig.loopback = std::make_shared<fakes::FakeSink::State>();
    rig.loopback->deviceExists = false;
    show();
    QQuickItem* gear = scene_->item("settingsMenu");
    EXPECT_TRUE(gear->property("offersInstall").toBool());
    loopbackBecomes(VirtualCameraOutput::obs);
    EXPECT_TRUE(gear->property("offersInstall").toBool());
    loopbackBecomes(VirtualCameraOutput::own);
    EXPECT_FALSE(gear->property("offersInstall").toBool());
    loopbackBecomes(std::nullopt);
    // The setup guide that a missing camera opens is put off.
    model().output()->setShowSetup(false);
    // The device is absent again, which alone would bring the offer back, so the missing bundle is
    // what takes it away here.
    installer()->setProperty("isBundled", false);
    EXPECT_FALSE(gear->property("offersInstall").toBool());

    installer()->setProperty("isBundled", true);
    click(gear);
    clickWhenShown("installItem");
    EXPECT_EQ(installer()->property("installs").toInt(), 1);
    EXPECT_EQ(text("installerLine").toStdString(), "Telepítés…");
}

TEST_F(EffectMenusTest, TheZoomSnapsToItsStopsAndRestsWhileRecording) {
    show();
    QQuickItem* slider = scene_->item("zoomSlider");
    // 1.27 lies 0.02 from the stop at 1.25 and 1.97 lies 0.03 from the one at 2, so both snap;
    // 1.30 is 0.05 away from 1.25 and is kept.
    const std::pair<double, double> moves[] = {{1.27, 1.25}, {1.30, 1.30}, {1.97, 2}};
    for (const auto& [value, stored] : moves) {
        // Setting the value from code does not emit the slider's moved signal, which stands for a
        // user's drag, so it is invoked by hand.
        slider->setProperty("value", value);
        QMetaObject::invokeMethod(slider, "moved");
        EXPECT_DOUBLE_EQ(model().settings()->zoom(), stored) << value;
    }
    // Set on the model, 1.3 also shows that the text follows without the slider being touched; it
    // is written with a decimal comma.
    model().settings()->setZoom(1.3);
    EXPECT_EQ(text("zoomText").toStdString(), "1,3×");
    click(scene_->item("zoomStop-1.5"));
    EXPECT_DOUBLE_EQ(model().settings()->zoom(), 1.5);
    EXPECT_EQ(text("zoomText").toStdString(), "1,5×");

    EXPECT_EQ(scene_->item("zoomControl")->property("tip").toString().toStdString(), "Közelítés");
    startRecording();
    EXPECT_FALSE(scene_->item("zoomRow")->isEnabled());
    EXPECT_EQ(scene_->item("zoomControl")->property("tip").toString().toStdString(),
              "Felvétel közben nem állítható");
    EXPECT_FALSE(scene_->item("framingRow")->isEnabled());
}

TEST_F(EffectMenusTest, TheFramingControlNeedsACustomBackgroundAndResetsToTheDefault) {
    // Added before show, as the rig's library has to hold it when the model starts.
    const QString still = rig.addStill(Qt::darkCyan);
    show();
    QQuickItem* control = scene_->item("framingControl");
    EXPECT_DOUBLE_EQ(control->opacity(), 0.45);
    EXPECT_FALSE(scene_->item("framingRow")->isEnabled());
    EXPECT_EQ(text("framingCaption").toStdString(), "Saját háttérnél állítható");

    model().backgrounds()->setBackground(still);
    ASSERT_EQ(get("editableBackground").toString(), still);
    EXPECT_DOUBLE_EQ(control->opacity(), 1);
    EXPECT_TRUE(scene_->item("framingRow")->isEnabled());
    EXPECT_EQ(text("framingCaption").toStdString(), "Mozgatás: húzd az előnézeten");
    QQuickItem* reset = scene_->item("framingReset");
    EXPECT_FALSE(reset->isEnabled());
    // Zoom stays at 1 and only the vertical pan differs, so the reset button has to compare the
    // whole framing and not just its zoom.
    model().backgrounds()->setFraming(1.0, 0.0, 0.25);
    ASSERT_EQ(model().backgrounds()->framing(), Framing(1.0, 0.0, 0.25));
    EXPECT_TRUE(reset->isEnabled());
    click(reset);
    EXPECT_EQ(model().backgrounds()->framing(), Framing());
    EXPECT_EQ(get("framing").toMap(), (QVariantMap{{"zoom", 1}, {"x", 0}, {"y", 0}}));
    EXPECT_FALSE(reset->isEnabled());

    QQuickItem* slider = scene_->item("framingSlider");
    slider->setProperty("value", 2.5);
    QMetaObject::invokeMethod(slider, "moved");
    EXPECT_DOUBLE_EQ(model().backgrounds()->framing().zoom(), 2.5);
    EXPECT_EQ(text("framingText").toStdString(), "2,5×");
}

}  // namespace

}  // namespace tavorix::testing
