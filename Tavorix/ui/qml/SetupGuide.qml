import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The sheet that explains, in four steps, how the picture reaches the meeting apps through
// OBS Studio's virtual camera, or through the own one that the installer sets up. It looks
// for nothing itself: the model closes it once a virtual camera turns up.
Popup {
    id: guide

    required property var model
    property var installer: null
    // The OBS Studio download page.
    property url downloadPage: "https://obsproject.com/download"

    // OBS Studio's desktop entry, looked up each time the sheet opens; "" when not installed.
    property string obsApp: ""
    readonly property bool obsInstalled: obsApp !== ""
    readonly property string installerMessage:
        installer && installer.message ? installer.message : ""

    modal: true
    anchors.centerIn: parent
    width: 470
    padding: 22
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: obsApp = model.obsAppURL()
    background: Rectangle {
        color: Theme.base
        radius: 12
        border.color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 14
        RowLayout {
            spacing: 10
            Icon {
                symbol: "video-slash"
                size: 22
                color: Theme.amber
            }
            Text {
                text: "Még nem látnak a meeting appok"
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: "A Tavorix képe az ingyenes OBS Studio virtuális kameráján keresztül jut el a Zoomba, Teamsbe, Meetbe. Ezt egyszer kell beállítani:"
            color: Theme.secondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "pipeWireNote"
            Layout.fillWidth: true
            text: ViewTexts.pipeWireGuideText(guide.model.output.pipeWirePublished)
            color: Theme.secondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        SetupStep {
            objectName: "step1"
            number: 1
            done: guide.obsInstalled
            text: guide.obsInstalled ? "Az OBS Studio telepítve van."
                                     : "Töltsd le és telepítsd az OBS Studiót."
            FlatButton {
                objectName: "downloadButton"
                visible: !guide.obsInstalled
                text: "OBS letöltése"
                fill: Theme.mint
                foreground: Theme.base
                onClicked: guide.model.openLink(guide.downloadPage)
            }
        }
        SetupStep {
            objectName: "step2"
            number: 2
            text: "Nyisd meg az OBS-t, és kattints a „Virtuális kamera indítása” gombra."
            FlatButton {
                objectName: "openObsButton"
                visible: guide.obsInstalled
                text: "OBS megnyitása"
                fill: Theme.surface
                foreground: Theme.text
                onClicked: guide.model.openOBS()
            }
        }
        SetupStep {
            objectName: "step3"
            number: 3
            text: "Ha a virtuális kamera telepítője kéri, add meg a rendszergazdai jelszavadat."
            note: guide.installerMessage
            FlatButton {
                objectName: "installButton"
                visible: guide.installer !== null
                text: "Tavorix kamera telepítése"
                fill: Theme.surface
                foreground: Theme.text
                onClicked: guide.installer.install()
            }
        }
        SetupStep {
            objectName: "step4"
            number: 4
            text: "Állítsd le az OBS virtuális kameráját, és zárd be az OBS-t. A Tavorix magától csatlakozik, a meeting appban „OBS Virtual Camera” néven választhatod."
        }
        RowLayout {
            Layout.topMargin: 4
            spacing: 8
            BusyIndicator {
                objectName: "searching"
                running: guide.visible
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                padding: 0
            }
            Text {
                text: "Keresem a virtuális kamerát…"
                color: Theme.secondary
                font.pixelSize: 11
            }
            Item { Layout.fillWidth: true }
            FlatButton {
                objectName: "laterButton"
                text: "Később"
                fill: Theme.surface
                foreground: Theme.text
                onClicked: guide.close()
            }
        }
    }
}
