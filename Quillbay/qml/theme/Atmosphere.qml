import QtQuick
import Quillbay 1.0

// The full-bleed background behind a window's content; `dawn` warms its top-right corner.
Rectangle {
    property real intensity: 1
    property real dawn: 0

    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0.07, 0.13, 0.12, 1) }
        GradientStop { position: 1; color: Theme.ink }
    }
}
