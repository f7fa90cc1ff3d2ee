import QtQuick
import QtQuick.Window
import Tavorix.Ui

// The one main window: fixed to its content, dark, with no maximise button.
Window {
    id: window

    required property var model
    property var installer: null
    property PreviewFeed feed: null
    // Ctrl+Q: quit as the tray's quit entry does.
    signal quitRequested()

    title: "Tavorix"
    color: Theme.base
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
    width: content.implicitWidth
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Shortcut {
        sequences: [StandardKey.Quit]
        onActivated: window.quitRequested()
    }

    ContentView {
        id: content
        anchors.fill: parent
        model: window.model
        installer: window.installer
        feed: window.feed
        onMoveWindow: window.startSystemMove()
    }
}
