import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The control column while nothing is being recorded: the status line, the blur slider of the
// chosen background, the clip length and the record button.
ColumnLayout {
    id: controls

    required property var model
    required property string statusText
    // Room for the settings menu beside the record button.
    default property alias trailing: buttons.data

    readonly property bool clipHasBackground:
        model.loop.mode === Mode.Loop && model.clips.selectedHasBackground
    // "image" for the picture's blur, "room" for the blur background's strength, "" for none.
    readonly property string blurKind: model.backgrounds.editableBackground !== "" ? "image"
        : (model.backgrounds.backgroundID === "blur" && !clipHasBackground ? "room" : "")

    spacing: 8

    Text {
        objectName: "status"
        Layout.fillWidth: true
        text: controls.clipHasBackground ? "Ez a klip a felvételkor beállított hátterével megy."
                                         : controls.statusText
        color: Theme.secondary
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    BlurSlider {
        objectName: "blurRow"
        visible: controls.blurKind !== ""
        Layout.fillWidth: true
        label: controls.blurKind === "image" ? "Háttérkép elmosása" : "Háttér elmosásának erőssége"
        from: controls.blurKind === "image" ? 0 : 0.1
        to: 1
        value: controls.blurKind === "image" ? controls.model.settings.imageBlur
                                             : controls.model.settings.blurStrength
        HoverHandler { id: blurHover }
        ToolTip.visible: blurHover.hovered
        ToolTip.text: label
        onMoved: (value) => {
            if (controls.blurKind === "image")
                controls.model.settings.imageBlur = value
            else
                controls.model.settings.blurStrength = value
        }
    }
    RowLayout {
        objectName: "lengthRow"
        Layout.fillWidth: true
        spacing: 10
        HoverHandler { id: lengthHover }
        ToolTip.visible: lengthHover.hovered
        ToolTip.text: "Felvétel hossza"
        Image {
            source: "icons/timer.svg"
            sourceSize: Qt.size(16, 16)
            Layout.preferredWidth: 16
            fillMode: Image.Pad
        }
        SmallSlider {
            objectName: "lengthSlider"
            Layout.fillWidth: true
            from: 5
            to: 180
            value: controls.model.settings.seconds
            Accessible.name: "Felvétel hossza másodpercben"
            onMoved: controls.model.settings.seconds = value
        }
        Text {
            // Wider than 48 points only where the text needs it.
            Layout.preferredWidth: Math.max(48, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: Math.floor(controls.model.settings.seconds) + " mp"
            color: Theme.text
            font: Theme.font
        }
    }
    RowLayout {
        id: buttons
        Layout.fillWidth: true
        spacing: 8
        FlatButton {
            objectName: "recordButton"
            text: "Felvétel"
            icon.source: "icons/record.svg"
            fill: Theme.coral
            foreground: Theme.base
            expands: true
            enabled: !controls.model.camera.cameraDenied && controls.model.camera.cameras.length > 0
            onClicked: controls.model.recording.startRecording()
        }
    }
}
