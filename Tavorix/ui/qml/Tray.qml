import QtQuick
import Qt.labs.platform

// The tray icon standing for the program while its window is closed: the loop symbol while a
// clip plays, the camera otherwise. Its menu comes with the menu-bar entries.
SystemTrayIcon {
    id: tray

    required property var model
    signal openRequested()
    signal quitRequested()

    visible: available
    tooltip: "Tavorix"
    icon.source: model.mode === "loop" ? "icons/tray-loop.svg" : "icons/tray-live.svg"
    onActivated: (reason) => {
        if (reason === SystemTrayIcon.Trigger || reason === SystemTrayIcon.DoubleClick)
            tray.openRequested()
    }
}
