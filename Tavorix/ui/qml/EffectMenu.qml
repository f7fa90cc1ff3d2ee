import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// An effect menu drawn as a flat button: its icon, its title or what is active in it, and an
// arrow; mint while something in it is active. A click opens `menu` under it.
FlatButton {
    id: button

    property string iconName
    property string title
    // The names of the active entries, in menu order.
    property var active: []
    property Menu menu: null

    readonly property string label: ViewTexts.effectMenuText(title, active)
    readonly property string tip: ViewTexts.effectMenuTip(title, active)

    expands: true
    fill: active.length > 0 ? Theme.mint : Theme.surface
    foreground: active.length > 0 ? Theme.base : Theme.text
    ToolTip.visible: hovered && !(menu && menu.visible)
    ToolTip.text: tip
    ToolTip.delay: 500
    Accessible.name: title
    Accessible.description: active.length > 0 ? active.join(", ") : "nincs"

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 5
            Icon {
                symbol: button.iconName
                color: button.foreground
            }
            Text {
                objectName: "menuLabel"
                Layout.fillWidth: true
                text: button.label
                font: button.font
                color: button.foreground
            }
            Icon {
                symbol: "chevron-down"
                size: 9
                color: button.foreground
                opacity: 0.6
            }
        }
    }
    onClicked: {
        if (menu)
            menu.openFrom(button)
    }
}
