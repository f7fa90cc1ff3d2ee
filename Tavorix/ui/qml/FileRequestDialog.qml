import QtQuick
import QtQuick.Dialogs

// The open-file request: one picture or movie. `done` comes when it is accepted or cancelled.
FileDialog {
    signal done()

    fileMode: FileDialog.OpenFile
    onAccepted: done()
    onRejected: done()
}
