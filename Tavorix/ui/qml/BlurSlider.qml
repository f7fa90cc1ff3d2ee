import QtQuick
import QtQuick.Layouts
import Tavorix.Ui

// A blur amount: the drop icon, a small slider and the value as a percentage. `moved` gives
// the slider's new value; `value` follows the model.
RowLayout {
    id: row

    property real value: 0
    property real from: 0
    property real to: 1
    property string label
    signal moved(real value)

    spacing: 10

    Icon {
        Layout.preferredWidth: 16
        symbol: "drop-halffull"
    }
    SmallSlider {
        objectName: "blurSlider"
        Layout.fillWidth: true
        from: row.from
        to: row.to
        value: row.value
        Accessible.name: row.label
        onMoved: row.moved(value)
    }
    Text {
        objectName: "blurPercent"
        // Wider than 48 points only where the text needs it.
        Layout.preferredWidth: Math.max(48, implicitWidth)
        horizontalAlignment: Text.AlignRight
        text: ViewTexts.percent(row.value)
        color: Theme.text
        font: Theme.font
    }
}
