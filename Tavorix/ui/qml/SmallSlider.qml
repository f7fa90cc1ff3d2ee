import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A compact slider for the control column: a thin track filled in mint up to the handle.
Slider {
    id: slider

    implicitHeight: 16
    padding: 0

    background: Item {
        x: slider.leftPadding
        width: slider.availableWidth
        height: slider.height
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 4
            radius: 2
            color: Theme.surface
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.mint
            }
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: (slider.height - height) / 2
        width: 14
        height: 14
        radius: 7
        color: slider.pressed ? Theme.brightened(Theme.text, -0.1) : Theme.text
        FocusRing {
            control: slider
            cornerRadius: 7
        }
    }
}
