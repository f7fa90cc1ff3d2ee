import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A menu entry sized for the small window: 30 points high, its icon in the text colour.
MenuItem {
    implicitHeight: 30
    topPadding: 4
    bottomPadding: 4
    icon.color: Theme.text
    icon.width: 16
    icon.height: 16
}
