import QtQuick
import QtQuick.Layouts
import Tavorix.Ui

// One step of the setup guide: its number (a tick once done), its text with an optional note
// under it, and its action beside them.
RowLayout {
    id: step

    property int number
    property bool done: false
    property string text
    property string note
    default property alias action: actions.data

    spacing: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: number + ". lépés"

    Rectangle {
        objectName: "marker"
        Layout.preferredWidth: 26
        Layout.preferredHeight: 26
        Layout.alignment: Qt.AlignVCenter
        radius: 13
        color: step.done ? Theme.mint : Theme.surface
        Icon {
            visible: step.done
            anchors.centerIn: parent
            symbol: "checkmark"
            size: 12
            color: Theme.base
        }
        Text {
            objectName: "markerNumber"
            visible: !step.done
            anchors.centerIn: parent
            text: step.number
            color: Theme.text
            font: Theme.font
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        Text {
            objectName: "stepText"
            Layout.fillWidth: true
            text: step.text
            color: Theme.text
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "stepNote"
            visible: step.note !== ""
            Layout.fillWidth: true
            text: step.note
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        id: actions
        spacing: 0
    }
}
