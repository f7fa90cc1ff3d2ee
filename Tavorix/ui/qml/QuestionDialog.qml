import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// A modal question over the window: a message, its details and the answers as buttons, in
// order. `answered` gives the chosen button's index, -1 when dismissed.
Dialog {
    id: dialog
    objectName: "question"

    property string message
    property string details
    property var buttons: []
    signal answered(int index)

    property int chosen: -1

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 400, 400)
    closePolicy: Popup.CloseOnEscape
    padding: 20
    background: Rectangle {
        color: Theme.surface
        radius: 12
    }

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            objectName: "message"
            Layout.fillWidth: true
            text: dialog.message
            color: Theme.text
            font: Theme.font
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: dialog.details !== ""
            text: dialog.details
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            Repeater {
                model: dialog.buttons
                delegate: FlatButton {
                    required property string modelData
                    required property int index
                    objectName: "answer-" + index
                    text: modelData
                    expands: true
                    fill: index === 0 ? Theme.mint : Theme.base
                    foreground: index === 0 ? Theme.base : Theme.text
                    onClicked: {
                        dialog.chosen = index
                        dialog.close()
                    }
                }
            }
        }
    }
    onClosed: answered(chosen)
}
