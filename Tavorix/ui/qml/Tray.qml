import QtQuick
import Qt.labs.platform
import Tavorix.Ui

// The tray icon standing for the program while its window is closed: the loop symbol while a
// clip plays, the camera otherwise; its menu drives the program without the window.
SystemTrayIcon {
    id: tray

    required property var model
    signal openRequested()
    signal quitRequested()

    visible: available
    tooltip: "Tavorix"
    // Icons of the hicolor theme, installed with the program (and in its build tree): the tray
    // gets their name and pictures rendered at its sizes.
    icon.name: model.loop.mode === Mode.Loop ? "hu.tavorix.Tavorix-loop" : "hu.tavorix.Tavorix-live"
    menu: TrayMenu {
        model: tray.model
        onOpenRequested: tray.openRequested()
        onQuitRequested: tray.quitRequested()
    }
    onActivated: (reason) => {
        if (reason === SystemTrayIcon.Trigger || reason === SystemTrayIcon.DoubleClick)
            tray.openRequested()
    }
}
