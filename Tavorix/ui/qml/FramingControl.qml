import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The framing of a custom background: its magnification from 1× to 3×, a hint about moving it
// on the preview, the factor and a reset. Usable only for an editable background while
// nothing is being recorded; faded without one.
Item {
    id: control

    required property var model
    required property int phase

    readonly property bool editable: model.backgrounds.editableBackground !== ""
    readonly property bool atDefault:
        model.backgrounds.framing.zoom === 1 && model.backgrounds.framing.x === 0 && model.backgrounds.framing.y === 0

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: editable ? 1 : 0.45

    RowLayout {
        id: row
        objectName: "framingRow"
        anchors.fill: parent
        spacing: 8
        enabled: control.editable && control.phase === Phase.Idle

        Icon {
            Layout.preferredWidth: 20
            Layout.alignment: Qt.AlignTop
            symbol: "photo"
            HoverHandler { id: iconHover }
            ToolTip.visible: iconHover.hovered
            ToolTip.text: "Háttér: nagyítás"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            SmallSlider {
                objectName: "framingSlider"
                Layout.fillWidth: true
                from: 1
                to: 3
                value: control.model.backgrounds.framing.zoom
                Accessible.name: "Háttér nagyítása"
                onMoved: control.model.backgrounds.setFraming(value, control.model.backgrounds.framing.x,
                                                  control.model.backgrounds.framing.y)
            }
            Text {
                objectName: "framingCaption"
                Layout.fillWidth: true
                text: control.editable ? "Mozgatás: húzd az előnézeten" : "Saját háttérnél állítható"
                color: Theme.secondary
                font.pixelSize: 10
            }
        }
        Text {
            objectName: "framingText"
            // Wider than 44 points only where the text needs it.
            Layout.preferredWidth: Math.max(44, implicitWidth)
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignRight
            text: ViewTexts.zoomText(control.model.backgrounds.framing.zoom)
            color: Theme.text
            font: Theme.font
        }
        PlainButton {
            id: reset
            objectName: "framingReset"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignTop
            enabled: !control.atDefault
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: "Háttér alaphelyzetbe"
            Accessible.name: "Háttér alaphelyzetbe"
            contentItem: Icon {
                symbol: "arrow-counterclockwise"
                color: reset.enabled ? Theme.mint : Theme.secondary
                opacity: reset.enabled ? 1 : 0.4
            }
            onClicked: control.model.backgrounds.setFraming(1, 0, 0)
        }
    }
}
