import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The control column from the countdown to the end of saving: what goes into the clip, how
// far it is, and discarding or saving it.
ColumnLayout {
    id: controls

    required property var model
    required property int phase

    readonly property bool savable: phase === Phase.Recording && model.recording.elapsed >= 5

    spacing: 8

    Text {
        Layout.fillWidth: true
        text: "A háttér bekerül a felvételbe. A figurák, jelmezek és effektek nem, azokat lejátszás közben választhatod."
        color: Theme.secondary
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    ProgressBar {
        id: progress
        objectName: "progress"
        Layout.fillWidth: true
        from: 0
        to: controls.model.settings.seconds
        value: Math.min(controls.model.recording.elapsed, controls.model.settings.seconds)
        background: Rectangle {
            implicitHeight: 4
            radius: 2
            color: Theme.surface
        }
        contentItem: Item {
            implicitHeight: 4
            Rectangle {
                width: progress.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.coral
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FlatButton {
            objectName: "discardButton"
            text: "Elvetés"
            fill: Theme.surface
            foreground: Theme.text
            expands: true
            enabled: controls.phase !== Phase.Saving
            onClicked: controls.model.recording.discardRecording()
        }
        FlatButton {
            objectName: "saveButton"
            text: "Mentés"
            fill: Theme.mint
            foreground: Theme.base
            expands: true
            enabled: controls.savable
            ToolTip.visible: hovered
            ToolTip.text: "Legalább 5 másodperc felvétel után menthető"
            onClicked: {
                if (controls.savable)
                    controls.model.recording.finishRecording()
            }
        }
    }
}
