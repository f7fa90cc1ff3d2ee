import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The backgrounds as tiles: none, blur, then the library's pictures and videos in the model's
// order, and the add button. A click chooses one; a custom one's menu moves it to the trash.
// Picture and movie files dropped on the strip are added as the add button adds them.
Item {
    id: strip

    required property var model
    // The background library and the chosen background.
    readonly property var backgrounds: model.backgrounds
    required property int phase

    readonly property bool canAdd: !backgrounds.isAddingVideo && phase === Phase.Idle
    readonly property var droppable: /\.(jpe?g|png|heic|webp|bmp|gif|tiff?|mov|mp4|m4v|mkv|webm|avi)$/i

    implicitHeight: 45

    // The local picture or movie among dropped locations; "" when there is none.
    function droppedFile(urls) {
        for (let i = 0; i < urls.length; ++i) {
            const url = urls[i].toString()
            if (url.startsWith("file://") && droppable.test(url))
                return decodeURIComponent(url.substring(7))
        }
        return ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 5
        Icon {
            symbol: "person-crop-rectangle"
            HoverHandler { id: iconHover }
            ToolTip.visible: iconHover.hovered
            ToolTip.text: "Háttér"
        }
        TileScroller {
            Layout.fillWidth: true
            BuiltInTile {
                objectName: "backgroundTile-none"
                name: "Nincs háttér"
                iconName: "nosign"
                selected: strip.backgrounds.backgroundID === "none"
                onClicked: strip.backgrounds.setBackground("none")
            }
            BuiltInTile {
                objectName: "backgroundTile-blur"
                name: "Elmosás"
                iconName: "drop-halffull"
                selected: strip.backgrounds.backgroundID === "blur"
                onClicked: strip.backgrounds.setBackground("blur")
            }
            Repeater {
                model: strip.backgrounds
                delegate: StripTile {
                    id: tile
                    required property int index
                    required property string path
                    required property string backgroundID
                    required property bool isVideo
                    required property string still
                    objectName: "backgroundTile-" + backgroundID
                    name: ViewTexts.backgroundName(path, index)
                    selected: strip.backgrounds.backgroundID === backgroundID
                    onClicked: strip.backgrounds.setBackground(backgroundID)
                    TilePicture {
                        objectName: "picture"
                        anchors.fill: parent
                        source: tile.still
                    }
                    Icon {
                        objectName: "playMark"
                        visible: tile.isVideo
                        anchors.centerIn: parent
                        symbol: "play-circle-fill"
                        color: "white"
                    }
                    contextMenu: DarkMenu {
                        DestructiveMenuItem {
                            objectName: "deleteItem"
                            text: "Áthelyezés a Kukába"
                            onTriggered: strip.backgrounds.deleteBackground(tile.path)
                        }
                    }
                }
            }
        }
        PlainButton {
            id: add
            objectName: "addBackground"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 45
            // While a video is being prepared the button stops it.
            enabled: strip.canAdd || strip.backgrounds.isAddingVideo
            hoverEnabled: true
            ToolTip.visible: hovered
            readonly property string tip: strip.backgrounds.isAddingVideo
                ? "Videó előkészítése…" : "Saját kép vagy videó hozzáadása…"
            ToolTip.text: tip
            Accessible.name: tip.replace("…", "")
            contentItem: Item {
                BusyIndicator {
                    objectName: "addSpinner"
                    visible: strip.backgrounds.isAddingVideo
                    running: visible
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    padding: 0
                }
                Icon {
                    visible: !strip.backgrounds.isAddingVideo
                    anchors.centerIn: parent
                    symbol: "plus"
                    color: Theme.mint
                    opacity: add.enabled ? 1 : 0.4
                }
            }
            onClicked: strip.backgrounds.isAddingVideo ? strip.backgrounds.cancelAddingVideo()
                                                 : strip.backgrounds.addBackground()
        }
    }

    DropArea {
        objectName: "backgroundDrop"
        anchors.fill: parent
        enabled: strip.canAdd
        onEntered: (drag) => {
            drag.accepted = drag.hasUrls && strip.droppedFile(drag.urls) !== ""
        }
        onDropped: (drop) => {
            const file = strip.droppedFile(drop.urls)
            if (file === "")
                return
            drop.acceptProposedAction()
            strip.backgrounds.addBackgroundFile(file)
        }
    }
}
