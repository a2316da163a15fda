import QtQuick
import Quillbay 1.0
import "theme"

// The settings form's place in its window; until the form is built it shows the theme's
// background, as the main window does.
Item {
    implicitWidth: 560
    implicitHeight: 640

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }
    Atmosphere {
        anchors.fill: parent
        intensity: 1
        opacity: Accessibility.reduceTransparency ? 1 : 0.84
    }
}
