import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A clip tile's menu: its name, then renaming, showing the movie in the file manager and
// moving it to the trash.
DarkMenu {
    id: menu

    required property string shownName
    signal renameChosen()
    signal revealChosen()
    signal deleteChosen()

    MenuEntry {
        text: menu.shownName
        enabled: false
    }
    MenuEntry {
        objectName: "renameItem"
        text: "Átnevezés…"
        onTriggered: menu.renameChosen()
    }
    MenuEntry {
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
