import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A tile of the clip or background strip: 80 × 45, a plain button whose name is its tooltip
// and accessible name, with the selection mark on top. A right click opens `contextMenu` where it happened.
PlainButton {
    id: tile

    property string name
    property bool selected: false
    property Menu contextMenu: null
    default property alias picture: face.data

    implicitWidth: 80
    implicitHeight: 45
    focusRadius: 7
    hoverEnabled: true
    ToolTip.visible: hovered && name !== ""
    ToolTip.text: name
    ToolTip.delay: 500
    Accessible.name: name
    Accessible.selected: selected

    contentItem: Item {
        id: face
        TileFrame {
            objectName: "selectionFrame"
            z: 1
            selected: tile.selected
        }
    }
    // A tile reached with the keyboard is scrolled into the strip's view.
    onActiveFocusChanged: {
        let scroller = parent
        while (scroller && scroller.contentX === undefined)
            scroller = scroller.parent
        if (!activeFocus || !scroller)
            return
        const left = mapToItem(scroller.contentItem, 0, 0).x - 3
        const right = left + width + 6
        if (left < scroller.contentX)
            scroller.contentX = left
        else if (right > scroller.contentX + scroller.width)
            scroller.contentX = right - scroller.width
    }

    TapHandler {
        id: rightClick
        acceptedButtons: Qt.RightButton
        enabled: tile.contextMenu !== null
        onTapped: {
            tile.contextMenu.parent = tile
            tile.contextMenu.popup(rightClick.point.position.x, rightClick.point.position.y)
        }
    }
}
