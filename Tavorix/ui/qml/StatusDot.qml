import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// The virtual camera's state at the preview's bottom-right: mint while a meeting app can see
// the picture, amber while broadcasting finds no device, grey while paused.
Rectangle {
    id: dot

    required property bool broadcasting
    required property bool hasTarget
    required property string statusText

    readonly property color stateColour:
        hasTarget ? Theme.mint : (broadcasting ? Theme.amber : Theme.secondary)

    width: 16
    height: 16
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.5)
    Accessible.name: statusText

    Rectangle {
        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: dot.stateColour
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: statusText
}
