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
    required property int phase

    readonly property bool canAdd: !model.isAddingVideo && phase === Phase.Idle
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
                selected: strip.model.backgroundID === "none"
                onClicked: strip.model.setBackground("none")
            }
            BuiltInTile {
                objectName: "backgroundTile-blur"
                name: "Elmosás"
                iconName: "drop-halffull"
                selected: strip.model.backgroundID === "blur"
                onClicked: strip.model.setBackground("blur")
            }
            Repeater {
                model: strip.model.backgrounds
                delegate: StripTile {
                    id: tile
                    required property string modelData
                    required property int index
                    readonly property string identifier: modelData.substring(modelData.lastIndexOf("/") + 1)
                    readonly property bool video: /\.mov$/.test(modelData)
                    objectName: "backgroundTile-" + identifier
                    name: ViewTexts.backgroundName(modelData, index)
                    selected: strip.model.backgroundID === identifier
                    onClicked: strip.model.setBackground(identifier)
                    TilePicture {
                        objectName: "picture"
                        anchors.fill: parent
                        source: tile.video ? tile.modelData.replace(/\.mov$/, ".jpeg") : tile.modelData
                    }
                    Icon {
                        objectName: "playMark"
                        visible: tile.video
                        anchors.centerIn: parent
                        symbol: "play-circle-fill"
                        color: "white"
                    }
                    contextMenu: DarkMenu {
                        DestructiveMenuItem {
                            objectName: "deleteItem"
                            text: "Áthelyezés a Kukába"
                            onTriggered: strip.model.deleteBackground(tile.modelData)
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
            enabled: strip.canAdd || strip.model.isAddingVideo
            hoverEnabled: true
            ToolTip.visible: hovered
            readonly property string tip: strip.model.isAddingVideo
                ? "Videó előkészítése…" : "Saját kép vagy videó hozzáadása…"
            ToolTip.text: tip
            Accessible.name: tip.replace("…", "")
            contentItem: Item {
                BusyIndicator {
                    objectName: "addSpinner"
                    visible: strip.model.isAddingVideo
                    running: visible
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    padding: 0
                }
                Icon {
                    visible: !strip.model.isAddingVideo
                    anchors.centerIn: parent
                    symbol: "plus"
                    color: Theme.mint
                    opacity: add.enabled ? 1 : 0.4
                }
            }
            onClicked: strip.model.isAddingVideo ? strip.model.cancelAddingVideo()
                                                 : strip.model.addBackground()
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
            strip.model.addBackgroundFile(file)
        }
    }
}
