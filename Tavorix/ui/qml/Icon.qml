import QtQuick
import QtQuick.Controls.impl

// One of the module's line icons (icons/SYMBOL.svg), drawn in `color` at `size` points.
IconImage {
    property string symbol
    property real size: 16

    source: symbol !== "" ? "icons/" + symbol + ".svg" : ""
    sourceSize: Qt.size(size, size)
    color: Theme.secondary
}
