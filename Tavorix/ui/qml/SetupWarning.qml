import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// Shown over the preview while no virtual camera device is found; opens the setup guide.
AbstractButton {
    id: warning

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: "A meeting appok most nem látják a Tavorixet. Kattints a beállításhoz."

    background: Rectangle {
        radius: height / 2
        color: Theme.amber
    }
    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 4
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "icons/warning.svg"
                sourceSize: Qt.size(12, 12)
            }
            Text {
                text: "Nincs virtuális kamera – beállítás"
                color: Theme.base
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
}
