pragma Singleton
import QtQuick

// The palette and font of every window: dark whatever the desktop's setting. One point is one
// device-independent pixel.
QtObject {
    readonly property color base: Qt.rgba(0.067, 0.078, 0.094, 1)
    readonly property color surface: Qt.rgba(0.125, 0.145, 0.169, 1)
    readonly property color text: Qt.rgba(0.92, 0.945, 0.96, 1)
    readonly property color secondary: Qt.rgba(0.58, 0.635, 0.69, 1)
    readonly property color mint: Qt.rgba(0.24, 0.88, 0.75, 1)
    readonly property color coral: Qt.rgba(1, 0.42, 0.4, 1)
    readonly property color amber: Qt.rgba(1, 0.75, 0.35, 1)

    // The system font, 13 points, semibold.
    readonly property font font: Qt.font({ pixelSize: 13, weight: Font.DemiBold })

    // A colour with `amount` added to each channel, as the hover brightening does.
    function brightened(colour, amount) {
        return Qt.rgba(Math.min(1, colour.r + amount), Math.min(1, colour.g + amount),
                       Math.min(1, colour.b + amount), colour.a)
    }
}
