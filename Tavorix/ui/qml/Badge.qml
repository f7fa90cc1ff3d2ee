import QtQuick
import Tavorix.Ui

// The state mark at the preview's bottom-left: a coloured dot and what is happening.
Rectangle {
    id: badge

    // A Phase kind (Phase.Idle, Phase.Countdown, Phase.Recording, Phase.Saving).
    required property int phase
    required property int mode
    required property real elapsed
    required property real seconds

    readonly property string text: {
        switch (phase) {
        case Phase.Countdown: return "Felkészülés"
        case Phase.Recording: return ViewTexts.clock(elapsed) + " / " + ViewTexts.clock(seconds)
        case Phase.Saving: return "Mentés…"
        default: return mode === Mode.Loop ? "Loop" : "Élő"
        }
    }
    readonly property color stateColour: {
        switch (phase) {
        case Phase.Countdown:
        case Phase.Saving:
            return Theme.amber
        case Phase.Recording:
            return Theme.coral
        default:
            return mode === Mode.Loop ? Theme.mint : Theme.coral
        }
    }

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.6)

    Row {
        id: row
        x: 8
        y: 4
        spacing: 5
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: badge.stateColour
        }
        Text {
            text: badge.text
            color: "white"
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
