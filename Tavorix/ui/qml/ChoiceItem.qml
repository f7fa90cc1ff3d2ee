import QtQuick
import QtQuick.Controls.Basic

// An on/off menu entry that shows the model's state: `on` decides the tick, and choosing the
// entry reports the wanted state through `chosen` instead of keeping a state of its own.
MenuEntry {
    id: item

    property bool on: false
    signal chosen(bool on)

    checkable: true
    checked: on
    onTriggered: {
        const wanted = checked
        checked = Qt.binding(() => item.on)
        item.chosen(wanted)
    }
}
