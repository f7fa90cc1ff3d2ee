import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A clip tile's menu: its name, then renaming, showing the movie in the file manager and
// moving it to the trash.
Menu {
    id: menu

    required property var shownClip
    signal renameChosen()
    signal revealChosen()
    signal deleteChosen()

    MenuItem {
        text: menu.shownClip.name
        enabled: false
    }
    MenuItem {
        objectName: "renameItem"
        text: "Átnevezés…"
        onTriggered: menu.renameChosen()
    }
    MenuItem {
        objectName: "revealItem"
        text: "Megjelenítés a fájlkezelőben"
        onTriggered: menu.revealChosen()
    }
    MenuSeparator {}
    DestructiveMenuItem {
        objectName: "deleteItem"
        text: "Áthelyezés a Kukába"
        onTriggered: menu.deleteChosen()
    }
}
