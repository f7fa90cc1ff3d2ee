import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A menu entry that throws something away, written in coral.
MenuEntry {
    id: item

    contentItem: Text {
        text: item.text
        font: item.font
        color: Theme.coral
        verticalAlignment: Text.AlignVCenter
    }
}
