import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The main window's content, 620 points wide: the preview and the control column, then the
// rows of strips, effects and adjustments, and the installer's message. Every control reads the
// model and calls its commands.
Item {
    id: root

    required property var model
    // The virtual camera installer; only its `message` is read here.
    property var installer: null
    property PreviewFeed feed: null
    // A press on an empty part of the window: the window follows the pointer.
    signal moveWindow()

    // The recording phase's kind: Phase.Idle, Phase.Countdown, Phase.Recording or Phase.Saving.
    readonly property int phase: model.recording.phase.kind
    // The clip whose rename dialog is open, and the name being typed there.
    property var renaming: null
    property string newName
    readonly property string installerMessage:
        installer && installer.message ? installer.message : ""

    implicitWidth: 620
    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: Theme.base
    }
    // Beneath everything, so that only empty parts of the window start a move: it never takes
    // a drag from an item that accepted the press (the framing preview, a slider).
    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfSameType
                         | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: if (active) root.moveWindow()
    }

    ColumnLayout {
        id: column
        width: 620
        spacing: 0

        RowLayout {
            objectName: "topArea"
            Layout.preferredHeight: 207
            Layout.maximumHeight: 207
            Layout.fillWidth: true
            spacing: 0
            PreviewArea {
                id: previewArea
                objectName: "preview"
                Layout.preferredWidth: 368
                Layout.preferredHeight: 207
                Layout.alignment: Qt.AlignTop
                model: root.model
                phase: root.phase
                feed: root.feed
                onPermissionAsked: permissionDialog.open()
            }
            ColumnLayout {
                objectName: "controlColumn"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 8
                SourceSwitch {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    model: root.model
                }
                Item { Layout.fillHeight: true }
                IdleControls {
                    objectName: "idleControls"
                    visible: root.phase === Phase.Idle
                    Layout.fillWidth: true
                    model: root.model
                    statusText: previewArea.statusText
                    SettingsMenu {
                        objectName: "settingsMenu"
                        model: root.model
                        installer: root.installer
                    }
                }
                RecordingControls {
                    objectName: "recordingControls"
                    visible: root.phase !== Phase.Idle
                    Layout.fillWidth: true
                    model: root.model
                    phase: root.phase
                }
            }
        }
        RowLayout {
            objectName: "stripsRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            spacing: 18
            ClipStrip {
                objectName: "clipStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: 45
                model: root.model
                onRenameRequested: (clip) => {
                    root.newName = clip.name
                    root.renaming = clip
                }
            }
            BackgroundStrip {
                objectName: "backgroundStrip"
                Layout.preferredWidth: 318
                Layout.preferredHeight: 45
                model: root.model
                phase: root.phase
            }
        }
        RowLayout {
            objectName: "effectsRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            spacing: 8
            EffectMenus {
                objectName: "effectMenus"
                Layout.fillWidth: true
                room: root.width - 32
                model: root.model
            }
        }
        RowLayout {
            objectName: "adjustRow"
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 18
            ZoomControl {
                objectName: "zoomControl"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.alignment: Qt.AlignTop
                model: root.model
                phase: root.phase
            }
            FramingControl {
                objectName: "framingControl"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.alignment: Qt.AlignTop
                model: root.model
                phase: root.phase
            }
        }
        Text {
            objectName: "installerLine"
            visible: root.installerMessage !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            text: root.installerMessage
            color: Theme.secondary
            font.pixelSize: 10
            wrapMode: Text.Wrap
        }
    }

    DarkDialog {
        id: errorAlert
        objectName: "errorAlert"
        title: "Hiba"
        width: 400
        standardButtons: Dialog.NoButton
        contentItem: Text {
            text: root.model.error
            color: Theme.text
            wrapMode: Text.Wrap
            focus: true
            Keys.onReturnPressed: errorAlert.accept()
            Keys.onEnterPressed: errorAlert.accept()
        }
        footer: DialogButtonBox {
            Button {
                objectName: "errorOk"
                text: "Rendben"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onClosed: root.model.error = ""
    }
    DarkDialog {
        id: renameDialog
        objectName: "renameDialog"
        title: "Klip átnevezése"
        width: 320
        standardButtons: Dialog.NoButton
        // The clip being renamed, kept while the dialog closes.
        property string clipID
        contentItem: TextField {
            id: renameField
            objectName: "renameField"
            focus: true
            placeholderText: "Név"
            text: root.newName
            onTextEdited: root.newName = text
            onAccepted: renameDialog.accept()
        }
        // Typing replaces the old name at once, also while the dialog is still fading in.
        onAboutToShow: {
            renameField.selectAll()
            renameField.forceActiveFocus()
        }
        footer: DialogButtonBox {
            Button {
                objectName: "renameSave"
                text: "Mentés"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: "Mégse"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: root.model.clips.rename(clipID, root.newName)
        onClosed: root.renaming = null
    }
    onRenamingChanged: {
        if (renaming === null)
            return
        renameDialog.clipID = renaming.id
        renameDialog.open()
    }
    SetupGuide {
        id: setupGuide
        objectName: "setupGuide"
        model: root.model
        installer: root.installer
        onClosed: root.model.output.showSetup = false
    }
    // The dialogs follow the model; closing one breaks no binding this way.
    Connections {
        target: root.model
        function onErrorChanged() { root.follow(errorAlert, root.model.error !== "") }
    }
    Connections {
        target: root.model.output
        function onShowSetupChanged() { root.follow(setupGuide, root.model.output.showSetup) }
    }
    Component.onCompleted: {
        follow(errorAlert, model.error !== "")
        follow(setupGuide, model.output.showSetup)
    }
    function follow(popup, shown) {
        if (shown)
            popup.open()
        else
            popup.close()
    }
    DarkDialog {
        id: permissionDialog
        title: "Kamera engedélyezése…"
        width: 420
        standardButtons: Dialog.Ok
        contentItem: Text {
            text: "A Tavorix nem nyithatja meg a kamerát. Linuxon a kamerát a video csoport tagjai használhatják: add hozzá a felhasználódat a csoporthoz (sudo usermod -aG video $USER), jelentkezz ki és be, majd indítsd újra a Tavorixet."
            color: Theme.text
            wrapMode: Text.Wrap
        }
    }
}
