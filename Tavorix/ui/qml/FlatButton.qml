import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts

// The flat rounded button of almost every control: a filled rounded rectangle that brightens
// under the pointer, shrinks a little while pressed and fades when disabled.
Button {
    id: button

    property color fill: Theme.surface
    property color foreground: Theme.text
    // Take all the width the layout offers instead of hugging the label.
    property bool expands: false
    // How much the fill is brightened now: 0.06 while hovered and enabled.
    readonly property real brightening: hoverBrightening

    property real hoverBrightening: hovered && enabled ? 0.06 : 0
    Behavior on hoverBrightening {
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    hoverEnabled: true
    font: Theme.font
    implicitHeight: Math.max(34, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: expands ? 4 : 8
    rightPadding: expands ? 4 : 8
    topPadding: 0
    bottomPadding: 0
    Layout.fillWidth: expands
    // Never narrower than the label: the row gives the button what its label needs, taken
    // from the others, instead of an even share.
    property bool keepsLabel: !expands
    // Expanding buttons share the row equally, whatever their labels, unless they keep them.
    Layout.preferredWidth: expands ? 0 : -1
    Layout.minimumWidth: keepsLabel ? implicitWidth : -1
    opacity: enabled ? 1 : 0.4
    scale: pressed ? 0.97 : 1
    Behavior on scale {
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.icon.source.toString() !== ""
                source: button.icon.source
                sourceSize: Qt.size(16, 16)
                color: button.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text !== ""
                text: button.text
                font: button.font
                color: button.foreground
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: Theme.brightened(button.fill, button.hoverBrightening)
        FocusRing {
            control: button
        }
    }
    // Return and Enter press the focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
