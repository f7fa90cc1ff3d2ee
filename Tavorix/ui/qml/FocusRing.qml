import QtQuick
import Tavorix.Ui

// The keyboard focus mark: a mint outline 2 points outside the control, shown while the
// control has focus from the keyboard. `control` is the item whose focus it shows.
Rectangle {
    property Item control: parent
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    z: 10
    radius: cornerRadius + 3
    color: "transparent"
    border.color: Theme.mint
    border.width: 2
    visible: control !== null && control.visualFocus === true
}
