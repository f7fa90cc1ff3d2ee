import QtQuick
import Qt.labs.platform

// The tray icon standing for the program while its window is closed: the loop symbol while a
// clip plays, the camera otherwise; its menu drives the program without the window.
SystemTrayIcon {
    id: tray

    required property var model
    signal openRequested()
    signal quitRequested()

    visible: available
    tooltip: "Tavorix"
    icon.source: model.mode === "loop" ? "icons/tray-loop.svg" : "icons/tray-live.svg"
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
