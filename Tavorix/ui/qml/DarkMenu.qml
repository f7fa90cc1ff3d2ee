import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A pop-up menu in the window's dark colours: entries on the surface colour, lighter under
// the pointer; as wide as its widest entry.
Menu {
    id: menu

    // Opens the menu from `button`: under it where it fits, else over it, else beside it on
    // the roomier side. The menu never covers the button, so the pointer that opened it
    // rests on no entry.
    function openFrom(button) {
        const window = button.Window.window
        const corner = button.mapToItem(null, 0, 0)
        const roomBelow = window.height - corner.y - button.height - 2
        const roomAbove = corner.y - 2
        menu.parent = button
        if (implicitHeight <= roomBelow) {
            popup(0, button.height + 2)
        } else if (implicitHeight <= roomAbove) {
            popup(0, -implicitHeight - 2)
        } else {
            const left = corner.x >= window.width - corner.x - button.width
            const top = Math.max(0, Math.min(window.height - implicitHeight, corner.y))
            popup(left ? -width - 2 : button.width + 2, top - corner.y)
        }
    }

    width: {
        let widest = 200
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }
    palette.window: Theme.surface
    palette.windowText: Theme.text
    palette.dark: Theme.base
    palette.mid: Theme.brightened(Theme.surface, 0.08)
    palette.light: Theme.brightened(Theme.surface, 0.08)
    palette.midlight: Theme.brightened(Theme.surface, 0.14)
    palette.shadow: "black"
}
