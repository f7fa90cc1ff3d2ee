import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The recorded clips as tiles, in the model's order: a click plays one, its menu renames,
// reveals or deletes it. Scrolls sideways when the tiles do not fit.
RowLayout {
    id: strip

    required property var model
    // The clip's rename dialog is wanted, with its current name filled in.
    signal renameRequested(var clip)

    spacing: 5

    Icon {
        symbol: "film-stack"
        HoverHandler { id: iconHover }
        ToolTip.visible: iconHover.hovered
        ToolTip.text: "Klipek"
    }
    Text {
        objectName: "noClips"
        visible: strip.model.clips.count === 0
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "Még nincs klip"
        color: Theme.secondary
        font.pixelSize: 11
    }
    TileScroller {
        visible: strip.model.clips.count > 0
        Layout.fillWidth: true
        Repeater {
            objectName: "clipTiles"
            model: strip.model.clips
            delegate: StripTile {
                id: tile
                required property int index
                required name
                required property string clipID
                required property string thumbnail
                required property real duration
                objectName: "clipTile-" + index
                selected: clipID === strip.model.clips.selectedClipID
                onClicked: strip.model.loop.play(clipID)
                TilePicture {
                    id: thumbnail
                    objectName: "thumbnail"
                    anchors.fill: parent
                    source: tile.thumbnail
                }
                // A finished thumbnail is announced as a change of the clips, whose list may
                // read the same as before: the file is read again.
                Connections {
                    target: strip.model.clips
                    function onThumbnailsChanged() { thumbnail.reload() }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 2
                    width: duration.implicitWidth + 4
                    height: duration.implicitHeight
                    radius: 2
                    color: Qt.rgba(0, 0, 0, 0.65)
                    Text {
                        id: duration
                        objectName: "duration"
                        anchors.centerIn: parent
                        text: ViewTexts.clock(tile.duration)
                        color: "white"
                        font.pixelSize: 9
                    }
                }
                contextMenu: ClipMenu {
                    shownName: tile.name
                    onRenameChosen: strip.renameRequested({ id: tile.clipID, name: tile.name })
                    onRevealChosen: strip.model.clips.revealClip(tile.clipID)
                    onDeleteChosen: strip.model.clips.deleteClip(tile.clipID)
                }
            }
        }
    }
}
