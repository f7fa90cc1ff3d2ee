#pragma once

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <QVariant>
#include <functional>

#include "QmlScene.h"
#include "fakes/ModelRig.h"
#include "model/AppModel.h"
#include "model/ModelObjects.h"

namespace tavorix::testing {

// The main window's content over the real application model on fakes (the model rig), with a
// stand-in for the installer.
inline const QByteArray modelScene = R"(
    Item {
        id: root
        required property var model
        width: 620; height: content.implicitHeight
        QtObject {
            id: fakeInstaller
            objectName: "installer"
            property string message: ""
            property bool isBundled: true
            property int installs: 0
            function install() { fakeInstaller.installs += 1; fakeInstaller.message = "Telepítés…" }
        }
        ContentView { id: content; model: root.model; installer: fakeInstaller }
    })";

// A content view (or another scene with a required `model`) on a model rig with one camera,
// "Front" at /dev/video0; what the rig's library holds is added before `show`.
class ModelSceneTest : public ::testing::Test, WithUiApplication {
protected:
    void show(const QByteArray& scene = modelScene) {
        rig.plug("/dev/video0", "Front");
        rig.start();
        ASSERT_TRUE(rig.started());
        scene_ = std::make_unique<Scene>(
            scene, QVariantMap{{"model", QVariant::fromValue<QObject*>(&rig.model())}});
        rig.settle();
    }
    AppModel& model() { return rig.model(); }
    QObject* installer() { return scene_->root()->findChild<QObject*>("installer"); }
    // A published value of the model, from whichever of its parts publishes it.
    QVariant get(const char* name) {
        QObject* owner = ModelObjects::withProperty(model(), name);
        EXPECT_NE(owner, nullptr) << name;
        return owner != nullptr ? owner->property(name) : QVariant();
    }
    QString text(const char* item) { return scene_->item(item)->property("text").toString(); }
    // Clicks the middle of an item with the given mouse button, then lets the model catch up.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(scene_->window(), button, Qt::NoModifier, centre.toPoint());
        rig.settle();
    }
    // Lays out and draws the window as the next frame would.
    void draw() { scene_->window()->grabWindow(); }
    // The item once it is visible, laid out and, in a pop-up, once that is open; none, with a
    // failure, when it does not appear.
    QQuickItem* shown(const char* name) {
        QQuickItem* found = nullptr;
        const bool appeared = QTest::qWaitFor([&] {
            found = scene_->find(name);
            return found != nullptr && found->isVisible() && found->width() > 0 && popupOpen(found);
        });
        if (!appeared) {
            ADD_FAILURE() << name << " does not appear";
            return nullptr;
        }
        draw();
        return found;
    }
    // The countdown, then the recorder's first frame.
    void startRecording() {
        model().recording()->startRecording();
        rig.advance(3);
        ASSERT_EQ(model().recording()->phase(), Phase::recording());
    }
    // Records until the recorder has `seconds` of frames, the last step as short as needed.
    void recordUntil(double seconds) {
        RecordingModel& recording = *model().recording();
        for (int i = 0; i < 2000 && recording.phase() == Phase::recording() &&
                        recording.elapsed() + fakes::ModelRig::step_s <= seconds + 1e-9;
             ++i)
            rig.advance(fakes::ModelRig::step_s);
        if (recording.phase() == Phase::recording() && recording.elapsed() < seconds - 1e-9)
            rig.step(seconds - recording.elapsed());
        ASSERT_NEAR(recording.elapsed(), seconds, 1e-6);
    }
    // Lets time pass until the condition holds; false after ten seconds of it.
    bool advanceUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 20 && !condition(); ++i)
            rig.advance(0.5);
        return condition();
    }
    // Runs on the engine's queue, where the engine reads the fake devices and keeps its effects.
    void onEngine(const std::function<void()>& change) { model().engine().sync(change); }
    QQuickItem* clickWhenShown(const char* name) {
        QQuickItem* found = shown(name);
        if (found != nullptr)
            click(found);
        return found;
    }

    fakes::ModelRig rig;
    std::unique_ptr<Scene> scene_;

private:
    // Whether the pop-up that holds the item, if one does, has opened.
    static bool popupOpen(QQuickItem* item) {
        for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
            QObject* owner = up->parent();
            if (owner != nullptr && owner->inherits("QQuickPopup"))
                return owner->property("opened").toBool();
        }
        return true;
    }
};

}  // namespace tavorix::testing
