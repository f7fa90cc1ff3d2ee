import QtQuick
import QtQuick.Controls.Basic
import Tavorix.Ui

// A modal dialog in the window's dark colours, centred over it; it takes the keyboard
// while open, and Escape closes it as its cancel button would.
Dialog {
    modal: true
    focus: true
    anchors.centerIn: parent
    palette.window: Theme.surface
    palette.windowText: Theme.text
    palette.base: Theme.base
    palette.text: Theme.text
    palette.button: Theme.brightened(Theme.surface, 0.08)
    palette.buttonText: Theme.text
    palette.light: Theme.brightened(Theme.surface, 0.08)
    palette.midlight: Theme.brightened(Theme.surface, 0.14)
    palette.mid: Theme.brightened(Theme.surface, 0.14)
    palette.dark: Theme.base
    palette.highlight: Theme.mint
    palette.highlightedText: Theme.base
    palette.placeholderText: Theme.secondary
}
