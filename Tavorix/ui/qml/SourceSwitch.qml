import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// The live/loop switch at the top of the control column. `model` is the AppModel: it reads
// `loop.mode` and `clips.count` and calls `loop.setMode`.
Rectangle {
    id: root

    required property var model
    // Switch without sliding the marker.
    property bool reduceMotion: false

    readonly property var segments: [
        { mode: Mode.Live, name: "live", title: "Élő" },
        { mode: Mode.Loop, name: "loop", title: "Loop" }
    ]
    readonly property int currentIndex: model.loop.mode === Mode.Loop ? 1 : 0

    color: Theme.surface
    radius: 10
    implicitHeight: 28 + 6
    implicitWidth: 200

    Rectangle {
        id: marker
        objectName: "selection"
        color: Theme.mint
        radius: 7
        y: 3
        width: (root.width - 6) / 2
        height: root.height - 6
        x: 3 + root.currentIndex * width
        Behavior on x {
            enabled: !root.reduceMotion
            // A critically damped spring of 0.28 s settles like this ease-out.
            NumberAnimation { duration: 280; easing.type: Easing.OutCubic }
        }
    }

    Row {
        x: 3
        y: 3
        Repeater {
            model: root.segments
            delegate: PlainButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool current: root.currentIndex === index
                objectName: "segment-" + modelData.name
                width: (root.width - 6) / 2
                height: root.height - 6
                enabled: modelData.mode === Mode.Live || root.model.clips.count > 0
                // Only a segment that cannot be chosen explains itself.
                readonly property string tip: enabled ? "" : "Előbb készíts egy felvételt"
                contentItem: Text {
                    text: segment.modelData.title
                    font: Theme.font
                    color: segment.current ? Theme.base : Theme.secondary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                focusRadius: 7
                onClicked: root.model.loop.setMode(modelData.mode)

                // A disabled segment gets no hover of its own, so the tooltip watches from here.
                MouseArea {
                    parent: root
                    x: segment.x + 3
                    y: segment.y + 3
                    width: segment.width
                    height: segment.height
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                    ToolTip.visible: segment.tip !== "" && containsMouse
                    ToolTip.text: segment.tip
                }
            }
        }
    }
}
