import QtQuick
import Qt.labs.platform
import Tavorix.Ui

// The tray icon's menu: switch the source, play a clip, start or stop the broadcast, set up
// the virtual camera, open the window, quit. Its entries follow the model as it changes.
Menu {
    id: trayMenu

    required property var model
    signal openRequested()
    signal quitRequested()

    MenuItem {
        objectName: "modeItem"
        text: trayMenu.model.loop.mode === Mode.Loop ? "Váltás élő kamerára" : "Váltás loopra"
        enabled: trayMenu.model.clips.count > 0
        onTriggered: trayMenu.model.loop.toggleMode()
    }
    Menu {
        id: clips
        objectName: "clipsMenu"
        title: "Klip lejátszása"
        visible: trayMenu.model.clips.count > 0
        Instantiator {
            model: trayMenu.model.clips
            delegate: MenuItem {
                required property string clipID
                required property string name
                text: name
                onTriggered: trayMenu.model.loop.play(clipID)
            }
            onObjectAdded: (index, item) => clips.insertItem(index, item)
            onObjectRemoved: (index, item) => clips.removeItem(item)
        }
    }
    MenuItem {
        objectName: "broadcastItem"
        text: trayMenu.model.output.broadcasting ? "Adás leállítása" : "Adás indítása"
        onTriggered: trayMenu.model.output.toggleBroadcast()
    }
    MenuItem {
        objectName: "setupItem"
        text: "Virtuális kamera beállítása…"
        visible: trayMenu.model.output.outputMissing
        onTriggered: {
            trayMenu.openRequested()
            trayMenu.model.output.showSetup = true
        }
    }
    MenuSeparator {}
    MenuItem {
        objectName: "openItem"
        text: "Ablak megnyitása"
        onTriggered: trayMenu.openRequested()
    }
    MenuItem {
        objectName: "quitItem"
        text: "Kilépés"
        onTriggered: trayMenu.quitRequested()
    }
}
