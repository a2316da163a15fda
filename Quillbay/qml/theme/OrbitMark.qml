import QtQuick
import Quillbay 1.0

// A faint circle with a short bright comet arc; decoration behind the sleeping fox.
Item {
    id: mark
    property real trail: 0.18

    Accessible.ignored: true

    ArcItem {
        anchors.centerIn: parent
        width: Math.min(mark.width, mark.height) + 2
        height: width
        diameter: Math.min(mark.width, mark.height)
        lineWidth: 1
        color: Theme.alpha(Theme.paper, 0.07)
    }
    // Starts 30° above 3 o'clock (60° past 12) and runs clockwise, brightening to its head.
    ArcItem {
        anchors.centerIn: parent
        width: Math.min(mark.width, mark.height) + 4
        height: width
        diameter: Math.min(mark.width, mark.height)
        from: 0
        to: mark.trail
        turn: 60
        lineWidth: 1.6
        roundCap: true
        color: Theme.accent
        tailColor: Theme.alpha(Theme.accent, 0)
    }
}
