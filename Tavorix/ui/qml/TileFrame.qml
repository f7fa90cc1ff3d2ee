import QtQuick
import Tavorix.Ui

// The selection mark of a strip tile: a 2-point line along the tile's rounded edge, mint when
// selected and transparent otherwise, so that a tile's size never changes with it.
Rectangle {
    property bool selected: false
    readonly property color lineColour: selected ? Theme.mint : "transparent"

    anchors.fill: parent
    radius: 7
    color: "transparent"
    border.width: 2
    border.color: lineColour
}
