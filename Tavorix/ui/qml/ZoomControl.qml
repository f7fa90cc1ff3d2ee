import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The camera zoom: a slider from 1× to 2× that snaps to the marked stops, the stops as
// buttons under it, and the current factor. Fixed while a recording is under way.
Item {
    id: control

    required property var model
    required property int phase

    readonly property bool adjustable: phase === Phase.Idle
    readonly property string tip: adjustable ? "Közelítés" : "Felvétel közben nem állítható"

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && !iconHover.hovered
    ToolTip.text: tip
    ToolTip.delay: 500

    RowLayout {
        id: row
        objectName: "zoomRow"
        anchors.fill: parent
        spacing: 8
        enabled: control.adjustable

        Icon {
            Layout.preferredWidth: 20
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 0
            symbol: "person-crop-square"
            HoverHandler { id: iconHover }
            ToolTip.visible: iconHover.hovered
            ToolTip.text: "Te: közelítés"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            SmallSlider {
                id: slider
                objectName: "zoomSlider"
                Layout.fillWidth: true
                from: 1
                to: 2
                value: control.model.settings.zoom
                Accessible.name: "Közelítés"
                onMoved: control.model.settings.zoom = ZoomStops.snapped(value)
            }
            Item {
                id: stops
                objectName: "zoomStops"
                Layout.fillWidth: true
                Layout.preferredHeight: 14
                Repeater {
                    model: ZoomStops.values
                    delegate: PlainButton {
                        required property real modelData
                        objectName: "zoomStop-" + modelData
                        width: 36
                        height: 14
                        x: (modelData - 1) * (stops.width - 16) + 8 - width / 2
                        y: 0
                        focusRadius: 4
                        contentItem: Text {
                            text: ViewTexts.zoomText(modelData)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: control.model.settings.zoom === modelData ? Theme.mint : Theme.secondary
                        }
                        onClicked: control.model.settings.zoom = modelData
                    }
                }
            }
        }
        Text {
            objectName: "zoomText"
            // Wider than 46 points only where the text needs it.
            Layout.preferredWidth: Math.max(46, implicitWidth)
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignRight
            text: ViewTexts.zoomText(control.model.settings.zoom)
            color: Theme.text
            font: Theme.font
        }
    }
}
