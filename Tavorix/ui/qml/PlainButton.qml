import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A button drawn only by its content: Return and Enter press it as Space does, and the focus
// ring, `focusRadius` at its corners, shows keyboard focus.
AbstractButton {
    id: button

    property real focusRadius: 8

    background: Item {}
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    FocusRing {
        control: button
        cornerRadius: button.focusRadius
    }
}
