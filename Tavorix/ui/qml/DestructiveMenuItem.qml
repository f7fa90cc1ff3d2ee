import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A menu entry that throws something away, written in coral.
MenuEntry {
    id: item

    contentItem: Text {
        leftPadding: item.indicator ? item.indicator.width : 0
        text: item.text
        font: item.font
        color: Theme.coral
        verticalAlignment: Text.AlignVCenter
    }
}
