import QtQuick
import QtQuick.Layouts
import Tavorix.Ui

// A sideways-scrolling row of strip tiles, without scroll bars; the wheel scrolls it too. It
// reaches 3 points beyond the tiles on every side, so that a tile's focus ring is not cut.
Flickable {
    id: scroller

    default property alias tiles: row.data
    readonly property int ringRoom: 3

    clip: true
    Layout.margins: -ringRoom
    Layout.preferredHeight: 45 + 2 * ringRoom
    contentWidth: row.implicitWidth + 2 * ringRoom
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds

    Row {
        id: row
        x: scroller.ringRoom
        y: scroller.ringRoom
        spacing: 5
    }
    WheelHandler {
        onWheel: (event) => {
            const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
            const end = Math.max(0, scroller.contentWidth - scroller.width)
            scroller.contentX = Math.max(0, Math.min(end, scroller.contentX - delta / 2))
        }
    }
}
