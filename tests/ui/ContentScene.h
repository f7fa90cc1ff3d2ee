#pragma once

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <QVariant>

#include "QmlScene.h"
#include "model/ModelObjects.h"

namespace tavorix::testing {

// The main window's content over stand-ins for the model and the installer with the same
// properties and commands, so every state can be set directly and every call is counted.
inline const QByteArray contentScene = R"(
    Item {
        width: 620; height: content.implicitHeight
        property alias model: fakeModel
        QtObject {
            id: fakeModel
            objectName: "model"
            readonly property ListModel clips: ListModel {
                id: fakeClips
                property string selectedClipID: ""
                property bool selectedHasBackground: false
                signal thumbnailsChanged()
                function fill(list) {
                    fakeClips.clear()
                    for (let i = 0; i < list.length; ++i)
                        fakeClips.append(list[i])
                }
                function rename(id, name) { fakeModel.note("rename " + id + " " + name) }
                function revealClip(id) { fakeModel.note("reveal " + id) }
                function deleteClip(id) {
                    fakeModel.note("delete " + id)
                    for (let i = 0; i < fakeClips.count; ++i) {
                        if (fakeClips.get(i).clipID === id) {
                            fakeClips.remove(i)
                            return
                        }
                    }
                }
            }
            readonly property QtObject loop: QtObject {
                id: fakeLoop
                property int mode: Mode.Live
                function setMode(mode) { fakeLoop.mode = mode }
                function toggleMode() {
                    fakeLoop.mode = fakeLoop.mode === Mode.Loop ? Mode.Live : Mode.Loop
                }
                function play(id) {
                    fakeModel.note("play " + id)
                    fakeLoop.mode = Mode.Loop
                    fakeClips.selectedClipID = id
                }
            }
            readonly property QtObject recording: QtObject {
                id: fakeRecording
                property string phaseText: "idle"
                property int countdown: 0
                property var phase: ({ number: fakeRecording.countdown,
                                       // phaseText as the model's phase.toString() reads
                                       kind: fakeRecording.phaseText.startsWith("countdown")
                                                 ? Phase.Countdown
                                                 : ({ idle: Phase.Idle,
                                                      recording: Phase.Recording,
                                                      saving: Phase.Saving })[fakeRecording.phaseText] })
                property real elapsed: 0
                property int recordings: 0
                property int saves: 0
                function startRecording() { fakeRecording.recordings += 1 }
                function discardRecording() {}
                function finishRecording() { fakeRecording.saves += 1 }
            }
            readonly property QtObject output: QtObject {
                id: fakeOutput
                property bool broadcasting: true
                property string targetUid: ""
                property string targetName: ""
                property bool hasTarget: targetName !== ""
                property bool outputMissing: false
                property bool pipeWirePublished: false
                property bool showSetup: false
                function toggleBroadcast() { fakeOutput.broadcasting = !fakeOutput.broadcasting }
            }
            readonly property QtObject camera: QtObject {
                property var cameras: [{ uid: "cam", name: "Kamera" }]
                property string cameraID: "cam"
                property bool cameraDenied: false
            }
            property string error: ""
            readonly property ListModel backgrounds: ListModel {
                id: fakeBackgrounds
                property string backgroundID: "blur"
                property bool isAddingVideo: false
                property string editableBackground: ""
                property var framing: ({ zoom: 1, x: 0, y: 0 })
                property int backgroundRequests: 0
                    // The library's rows from its paths, as the model makes them.
                function fill(paths) {
                    fakeBackgrounds.clear()
                    for (let i = 0; i < paths.length; ++i) {
                        const path = paths[i]
                        const video = /\.mov$/.test(path)
                        fakeBackgrounds.append({ path: path,
                                                 backgroundID: path.substring(path.lastIndexOf("/") + 1),
                                                 isVideo: video,
                                                 still: video ? path.replace(/\.mov$/, ".jpeg") : path })
                    }
                }
                function setFraming(zoom, x, y) { fakeBackgrounds.framing = { zoom: zoom, x: x, y: y } }
                function setBackground(id) { fakeBackgrounds.backgroundID = id }
                function addBackground() { fakeBackgrounds.backgroundRequests += 1 }
                function cancelAddingVideo() { fakeModel.note("cancel video") }
                function addBackgroundFile(file) { fakeModel.note("add " + file) }
                function deleteBackground(path) {
                    fakeModel.note("deleteBackground " + path)
                    for (let i = 0; i < fakeBackgrounds.count; ++i) {
                        if (fakeBackgrounds.get(i).path === path) {
                            fakeBackgrounds.remove(i)
                            return
                        }
                    }
                }
            }
            readonly property QtObject settings: QtObject {
                property real seconds: 30
                property bool pipeWireCamera: true
                property bool mirrorPreview: true
                property bool playOnLaunch: true
                property bool smoothLoop: true
                property bool cameraStandby: true
                property real imageBlur: 0
                property real blurStrength: 0.45
                property real zoom: 1
            }
            readonly property QtObject effects: QtObject {
                id: fakeEffects
                property int vanish: EffectKind.NoVanish
                property var looks: []
                property int walker: EffectKind.NoWalker
                property int costume: EffectKind.NoCostume
                property int effectsApplied: 0
                function toggleVanish(vanish) {
                    fakeEffects.vanish = fakeEffects.vanish !== EffectKind.NoVanish
                                             ? EffectKind.NoVanish : vanish
                }
                function clearLooks(looks) {
                    fakeEffects.looks = fakeEffects.looks.filter(look => looks.indexOf(look) < 0)
                }
                function applyEffects() { fakeEffects.effectsApplied += 1 }
            }
            property string obsApp: ""
            property int obsLaunches: 0
            property var calls: []
            function note(call) { fakeModel.calls = fakeModel.calls.concat([call]) }
            function obsAppURL() { return fakeModel.obsApp }
            function openOBS() { fakeModel.obsLaunches += 1 }
            function openLink(url) { fakeModel.note("link " + url) }
        }
        QtObject {
            id: fakeInstaller
            objectName: "installer"
            property string message: ""
            property bool isBundled: true
            property int installs: 0
            function install() { fakeInstaller.installs += 1; fakeInstaller.message = "Telepítés…" }
        }
        ContentView { id: content; model: fakeModel; installer: fakeInstaller }
    })";

// A clip as the model lists it, for the stand-in model's "clips".
inline QVariantMap clipEntry(const char* id, const char* name, double duration,
                             const QString& thumbnail = {}) {
    return {{"clipID", id}, {"name", name}, {"duration", duration}, {"thumbnail", thumbnail}};
}

// A scene of the content view with helpers to set the stand-in model and read the view.
class ContentSceneTest : public ::testing::Test {
protected:
    // Searched by objectName below the scene's root on each call; a QML id such as fakeModel
    // cannot be reached from C++.
    QObject* model() { return scene_.root()->findChild<QObject*>("model"); }
    // The installer stands beside the model, not inside it, so set and get do not start from it;
    // its message and installs are read through this pointer.
    QObject* installer() { return scene_.root()->findChild<QObject*>("installer"); }
    // The stand-in's part that holds the property, as on the model.
    QObject* owner(const char* name) {
        QObject* found = ModelObjects::withProperty(*model(), name);
        // An ASSERT cannot be used in a function that returns a value, so a wrong name is recorded
        // as a failure and the model itself is returned. Callers use the result without a check
        // and would otherwise go through a null pointer.
        EXPECT_NE(found, nullptr) << name;
        return found != nullptr ? found : model();
    }
    // A value that the stand-in's property cannot take fails the test.
    void set(const char* name, const QVariant& value) {
        // For a name the object does not declare, setProperty adds a dynamic property and returns
        // false, so a misspelled name fails here too instead of passing unnoticed.
        EXPECT_TRUE(owner(name)->setProperty(name, value)) << name;
    }
    QVariant get(const char* name) { return owner(name)->property(name); }
    // The clips the stand-in lists, as clipEntry makes them.
    void setClips(const QVariantList& clips) {
        QMetaObject::invokeMethod(model()->property("clips").value<QObject*>(), "fill",
                                  Q_ARG(QVariant, QVariant(clips)));
    }
    // The library's backgrounds by their paths.
    void setBackgrounds(const QStringList& paths) {
        // Each row is derived from its path alone: "/b/sea.mov" gives the backgroundID "sea.mov",
        // isVideo true and the still "/b/sea.jpeg", while "/b/sea.png" is its own still. No file
        // has to exist for the rows to be made.
        QMetaObject::invokeMethod(model()->property("backgrounds").value<QObject*>(), "fill",
                                  Q_ARG(QVariant, QVariant(paths)));
    }
    // The virtual camera the output shows; none when both are empty.
    void setTarget(const char* uid, const char* name) {
        set("targetUid", uid);
        set("targetName", name);
    }
    // In the order the calls were made, each as a word and its arguments, such as "delete a1".
    // Commands that only raise a counter or change a property, such as startRecording, do not
    // appear here.
    QStringList calls() { return get("calls").toStringList(); }
    // The value is converted to a string, so a number reads as its digits and a property the item
    // lacks reads as empty text rather than failing.
    QString text(const char* item, const char* property = "text") {
        return scene_.item(item)->property(property).toString();
    }
    void setPhase(const char* text, int countdown = 0) {
        set("countdown", countdown);
        set("phaseText", text);
        // A new phase value, as the model publishes one.
        QObject* recording = owner("phase");
        QMetaObject::invokeMethod(recording, [recording] {
            recording->setProperty("phase", recording->property("phase"));
        });
    }
    // Lays out and draws the window as the next frame would.
    void settle() { scene_.window()->grabWindow(); }
    // Clicks the middle of an item with the given mouse button.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        // This leaves only click, not the test that called it, which goes on with the failure
        // recorded.
        ASSERT_NE(item, nullptr);
        // The middle is taken in the item's own coordinates and then mapped: an item of 100 × 40
        // at (16, 223), neither scaled nor rotated, is clicked at (66, 243).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(scene_.window(), button, Qt::NoModifier, centre.toPoint());
    }
    // The item once it is visible and laid out (menu entries appear after a frame); none, with
    // a failure, when it does not appear.
    QQuickItem* shown(const char* name) {
        QQuickItem* found = nullptr;
        // Events are processed between the tries, for up to the five seconds qWaitFor allows by
        // default. The item is looked up anew each time because it may not exist at first. A
        // visible item can still have no width before its layout, and its middle would then be the
        // wrong place to click.
        const bool appeared = QTest::qWaitFor([&] {
            found = scene_.find(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
        // On a timeout found may still point to an item that is hidden or has no width, so null is
        // returned in its place.
        if (!appeared) {
            ADD_FAILURE() << name << " does not appear";
            return nullptr;
        }
        // The event loop keeps running for these 20 ms, so work queued as the item appeared is
        // done before a caller clicks it.
        QTest::qWait(20);
        return found;
    }
    // Clicks an item once it is shown; returns it.
    QQuickItem* clickWhenShown(const char* name) {
        // When nothing appears, shown has already recorded the failure; skipping the click avoids
        // a second one for the same cause.
        QQuickItem* found = shown(name);
        if (found != nullptr)
            click(found);
        return found;
    }

    // GoogleTest makes a new fixture object for every test, so each starts with a fresh scene,
    // with the counters at zero and no calls noted.
    Scene scene_{contentScene};
};

}  // namespace tavorix::testing
