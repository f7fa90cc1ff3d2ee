import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A pop-up menu in the window's dark colours: entries on the surface colour, lighter under
// the pointer; as wide as its widest entry.
Menu {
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
