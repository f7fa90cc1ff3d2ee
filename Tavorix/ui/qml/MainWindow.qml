import QtQuick
import QtQuick.Window
import Tavorix.Ui

// The one main window: fixed to its content, dark, with no maximise button. Until the program
// has its model (the libraries are being opened) it shows the preview's placeholder.
Window {
    id: window

    property var model: null
    property var installer: null
    property PreviewFeed feed: null
    // Ctrl+Q: quit as the tray's quit entry does.
    signal quitRequested()

    title: "Tavorix"
    color: Theme.base
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
    width: content.item ? content.item.implicitWidth : placeholder.implicitWidth
    height: content.item ? content.item.implicitHeight : placeholder.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Shortcut {
        sequences: [StandardKey.Quit]
        onActivated: window.quitRequested()
    }

    // The size of the content at the default font, so that the window hardly changes when the
    // content comes.
    Item {
        id: placeholder
        visible: !content.item
        implicitWidth: 620
        implicitHeight: 381
        Rectangle {
            objectName: "previewPlaceholder"
            width: 368
            height: 207
            color: "black"
        }
    }
    Loader {
        id: content
        anchors.fill: parent
        active: window.model !== null
        sourceComponent: ContentView {
            model: window.model
            installer: window.installer
            feed: window.feed
            onMoveWindow: window.startSystemMove()
        }
    }
}
