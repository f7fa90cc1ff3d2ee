import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Tavorix.Ui

// The live picture at the window's top-left with its marks: the badge, the setup warning, the
// status dot and, in the middle, the countdown or the camera-permission button. Drags and
// zooms on it frame the editable background while nothing is being recorded.
Item {
    id: area

    required property var model
    required property int phase
    property PreviewFeed feed: null
    // The statement of what to do about a refused camera.
    signal permissionAsked()

    readonly property bool framable: phase === Phase.Idle && model.backgrounds.editableBackground !== ""
    readonly property string statusText:
        ViewTexts.statusText(model.output.broadcasting, model.output.targetUid,
                             model.output.targetName)

    implicitWidth: 368
    implicitHeight: 207
    clip: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    PreviewView {
        id: preview
        objectName: "previewView"
        anchors.fill: parent
        feed: area.feed
        mirrored: area.model.settings.mirrorPreview
        draggable: area.framable
        zoomable: area.framable
        onDragged: (mx, my) => {
            const moved = PreviewFraming.dragged(area.model.backgrounds.framing, mx, my)
            area.model.backgrounds.setFraming(moved.zoom, moved.x, moved.y)
        }
        onZoomed: (step) => {
            const zoomed = PreviewFraming.zoomed(area.model.backgrounds.framing, step)
            area.model.backgrounds.setFraming(zoomed.zoom, zoomed.x, zoomed.y)
        }
    }

    // The bottom-right corner is rounded with radius 12: the window's colour outside the arc.
    Shape {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 12
        height: 12
        ShapePath {
            fillColor: Theme.base
            strokeColor: "transparent"
            startX: 12; startY: 0
            PathLine { x: 12; y: 12 }
            PathLine { x: 0; y: 12 }
            PathArc { x: 12; y: 0; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
        }
    }

    Badge {
        objectName: "badge"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        phase: area.phase
        mode: area.model.loop.mode
        elapsed: area.model.recording.elapsed
        seconds: area.model.settings.seconds
    }
    SetupWarning {
        objectName: "setupWarning"
        visible: area.model.output.outputMissing
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        onClicked: area.model.output.showSetup = true
    }
    StatusDot {
        objectName: "statusDot"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        broadcasting: area.model.output.broadcasting
        hasTarget: area.model.output.hasTarget
        statusText: area.statusText
    }

    Text {
        id: numeral
        objectName: "countdown"
        visible: area.phase === Phase.Countdown
        anchors.centerIn: parent
        text: area.model.recording.phase.number
        color: "white"
        font.pixelSize: 80
        font.bold: true
        // The software renderer has no shader effects: an outline of the same shade instead.
        readonly property bool softShadow: GraphicsInfo.api !== GraphicsInfo.Software
        style: softShadow ? Text.Normal : Text.Outline
        styleColor: Qt.rgba(0, 0, 0, 0.33)
        layer.enabled: visible && softShadow
        layer.effect: DropShadow {
            radius: 8
            samples: 17
            horizontalOffset: 0
            verticalOffset: 0
            color: Qt.rgba(0, 0, 0, 0.33)
        }
    }
    Button {
        objectName: "permissionButton"
        visible: area.phase !== Phase.Countdown && area.model.camera.cameraDenied && area.model.loop.mode === Mode.Live
        anchors.centerIn: parent
        text: "Kamera engedélyezése…"
        onClicked: area.permissionAsked()
    }
}
