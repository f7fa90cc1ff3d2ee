import QtQuick
import Tavorix.Ui

// A background tile of a built-in choice: its icon on the surface colour.
StripTile {
    id: tile

    property string iconName

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: Theme.surface
        Icon {
            anchors.centerIn: parent
            symbol: tile.iconName
        }
    }
}
