import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// The gear beside the record button: the camera, the switches, the broadcast and, where the
// loopback module is there and the own camera is not in use, installing the own camera.
FlatButton {
    id: gear

    required property var model
    property var installer: null
    readonly property bool offersInstall: installer !== null && installer.isBundled
                                          && model.output.targetUid !== ViewTexts.ownCameraUID

    icon.source: "icons/gear.svg"
    fill: Theme.surface
    foreground: Theme.text
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: "Beállítások"
    ToolTip.delay: 500
    Accessible.name: "Beállítások"
    onClicked: menu.openFrom(gear)

    DarkMenu {
        id: menu
        objectName: "settingsEntries"
        DarkMenu {
            id: cameras
            objectName: "cameraPicker"
            title: "Kamera"
            Repeater {
                model: gear.model.camera.cameras
                delegate: ChoiceItem {
                    required property var modelData
                    objectName: "camera-" + modelData.uid
                    text: modelData.name
                    on: gear.model.camera.cameraID === modelData.uid
                    onChosen: gear.model.camera.cameraID = modelData.uid
                }
            }
        }
        MenuSeparator {}
        ChoiceItem {
            objectName: "playOnLaunch"
            text: "Lejátszás az app indításakor"
            on: gear.model.settings.playOnLaunch
            onChosen: (on) => gear.model.settings.playOnLaunch = on
        }
        ChoiceItem {
            objectName: "smoothLoop"
            text: "Sima átmenet a klip ismétlésénél"
            on: gear.model.settings.smoothLoop
            onChosen: (on) => gear.model.settings.smoothLoop = on
        }
        ChoiceItem {
            objectName: "cameraStandby"
            text: "Azonnali váltás (a kamera loop közben is bekapcsolva marad)"
            on: gear.model.settings.cameraStandby
            onChosen: (on) => gear.model.settings.cameraStandby = on
        }
        ChoiceItem {
            objectName: "mirrorPreview"
            text: "Tükrözött előnézet"
            on: gear.model.settings.mirrorPreview
            onChosen: (on) => gear.model.settings.mirrorPreview = on
        }
        ChoiceItem {
            objectName: "pipeWireCamera"
            text: "PipeWire-kamera (böngészőknek és appoknak)"
            on: gear.model.settings.pipeWireCamera
            onChosen: (on) => gear.model.settings.pipeWireCamera = on
        }
        MenuSeparator {}
        MenuEntry {
            objectName: "broadcastItem"
            text: gear.model.output.broadcasting ? "Adás leállítása" : "Adás indítása"
            onTriggered: gear.model.output.toggleBroadcast()
        }
        MenuEntry {
            objectName: "installItem"
            visible: gear.offersInstall
            height: visible ? implicitHeight : 0
            text: "Tavorix kamera telepítése"
            onTriggered: gear.installer.install()
        }
    }
}
