import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Qt.labs.folderlistmodel
import Tavorix.Ui

// The program's own open-file dialog, where the desktop offers none: a window of its own in the
// program's dark colours, listing the folders and the files of `patterns` in `folder`. A name
// typed into the field opens a folder or chooses a file (relative to the folder shown, or a
// full path); Return on the list does the same for the entry under the cursor, Escape cancels.
// `done` comes once: `result` is 1 with `selectedFile` when a file was chosen.
Window {
    id: chooser

    property string acceptLabel: "Megnyitás"
    property string filterName
    property var patterns: []
    property url folder
    property url selectedFile
    property int result: 0
    signal done()

    // Shows the window in front, as a dialog opens.
    function open() {
        show()
        raise()
        requestActivate()
    }
    function finish(chosen) {
        if (chosen.toString() !== "") {
            selectedFile = chosen
            result = 1
        }
        close()
    }
    // Opens a folder or chooses a file: `entry` is a name in the folder shown or a full path.
    function take(entry) {
        if (entry === "")
            return
        const url = FileLocations.resolved(folder, entry)
        if (FileLocations.isFolder(url)) {
            folder = url
            field.text = ""
        } else if (FileLocations.isFile(url)) {
            finish(url)
        } else {
            missing.visible = true
        }
    }

    width: 680
    height: 460
    minimumWidth: 480
    minimumHeight: 320
    modality: Qt.WindowModal
    flags: Qt.Dialog
    color: Theme.base
    onClosing: done()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FlatButton {
                objectName: "upButton"
                text: "Fel"
                icon.source: "icons/arrow-uturn.svg"
                enabled: FileLocations.parentOf(chooser.folder).toString() !== ""
                onClicked: chooser.folder = FileLocations.parentOf(chooser.folder)
            }
            Text {
                objectName: "folderText"
                Layout.fillWidth: true
                text: FileLocations.shown(chooser.folder)
                color: Theme.secondary
                font: Theme.font
                elide: Text.ElideMiddle
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surface
            radius: 8
            ListView {
                id: list
                objectName: "fileList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                model: FolderListModel {
                    id: files
                    folder: chooser.folder
                    nameFilters: chooser.patterns
                    showDirsFirst: true
                    showDotAndDotDot: false
                    caseSensitive: false
                }
                highlight: Rectangle {
                    color: Theme.brightened(Theme.surface, 0.08)
                    radius: 6
                    border.color: list.activeFocus ? Theme.mint : "transparent"
                    border.width: 2
                }
                delegate: ItemDelegate {
                    required property string fileName
                    required property bool fileIsDir
                    required property int index
                    width: ListView.view.width
                    height: 28
                    background: Item {}
                    contentItem: Text {
                        text: (fileIsDir ? "▸ " : "") + fileName
                        color: Theme.text
                        font.pixelSize: 13
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    onClicked: {
                        list.currentIndex = index
                        field.text = fileIsDir ? "" : fileName
                    }
                    onDoubleClicked: chooser.take(fileName)
                }
                Keys.onReturnPressed: {
                    if (currentItem)
                        chooser.take(currentItem.fileName)
                }
            }
            Text {
                anchors.centerIn: parent
                visible: files.status === FolderListModel.Ready && files.count === 0
                text: "Ebben a mappában nincs kép vagy videó"
                color: Theme.secondary
                font.pixelSize: 12
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "Név:"
                color: Theme.text
                font: Theme.font
            }
            TextField {
                id: field
                objectName: "nameField"
                Layout.fillWidth: true
                focus: true
                placeholderText: "Fájl neve vagy teljes útvonala"
                color: Theme.text
                placeholderTextColor: Theme.secondary
                font.pixelSize: 13
                background: Rectangle {
                    implicitHeight: 30
                    radius: 6
                    color: Theme.surface
                    border.color: field.activeFocus ? Theme.mint : Theme.brightened(Theme.surface, 0.1)
                    border.width: field.activeFocus ? 2 : 1
                }
                onTextEdited: missing.visible = false
                onAccepted: chooser.take(text)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                id: missing
                objectName: "missingText"
                Layout.fillWidth: true
                visible: false
                text: "Nincs ilyen fájl vagy mappa"
                color: Theme.amber
                font.pixelSize: 12
            }
            Text {
                Layout.fillWidth: !missing.visible
                horizontalAlignment: Text.AlignRight
                text: chooser.filterName
                color: Theme.secondary
                font.pixelSize: 12
            }
            FlatButton {
                objectName: "cancelButton"
                text: "Mégse"
                onClicked: chooser.finish("")
            }
            FlatButton {
                objectName: "acceptButton"
                text: chooser.acceptLabel
                fill: Theme.mint
                foreground: Theme.base
                onClicked: field.text !== "" ? chooser.take(field.text)
                                             : list.currentItem && chooser.take(list.currentItem.fileName)
            }
        }
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: chooser.finish("")
    }
}
