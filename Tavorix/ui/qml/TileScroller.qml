import QtQuick
import Tavorix.Ui

// A sideways-scrolling row of strip tiles, without scroll bars; the wheel scrolls it too.
Flickable {
    id: scroller

    default property alias tiles: row.data

    clip: true
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds

    Row {
        id: row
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
