import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// A modal question over the window: a message, its details and the answers as buttons, in
// order, the first the default. `answered` gives the chosen button's index, -1 when
// dismissed. Return chooses the focused button, else the default; Escape dismisses.
Dialog {
    id: dialog
    objectName: "question"

    property string message
    property string details
    property var buttons: []
    signal answered(int index)

    property int chosen: -1

    function choose(index) {
        chosen = index
        close()
    }

    modal: true
    focus: true
    anchors.centerIn: parent
    // As wide as the answers need, at least 400 points, within the window.
    width: Math.min(parent ? parent.width - 20 : 400,
                    Math.max(400, answers.implicitWidth + leftPadding + rightPadding))
    closePolicy: Popup.CloseOnEscape
    padding: 20
    background: Rectangle {
        color: Theme.surface
        radius: 12
    }

    contentItem: ColumnLayout {
        spacing: 10
        focus: true
        Keys.onReturnPressed: dialog.choose(0)
        Keys.onEnterPressed: dialog.choose(0)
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
            id: answers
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
                    keepsLabel: true
                    fill: index === 0 ? Theme.mint : Theme.base
                    foreground: index === 0 ? Theme.base : Theme.text
                    onClicked: dialog.choose(index)
                }
            }
        }
    }
    onClosed: answered(chosen)
}
