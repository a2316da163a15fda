import QtQuick
import QtQuick.Window
import Quillbay 1.0

// A thin capsule filled to a fraction, never less than a 3-point sliver.
Item {
    id: bar
    property real fraction: 0
    property color color: Theme.accent

    readonly property var spring: Motion.spring(0.5, 1)
    readonly property real pixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1

    implicitHeight: 4
    height: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha("white", 0.07)
    }
    GradientShape {
        objectName: "fill"
        height: parent.height
        // Whole device pixels: a reading that moves the fill by less than one starts no
        // animation.
        width: Math.round(Theme.barFill(bar.width, bar.fraction) * bar.pixelRatio) / bar.pixelRatio
        radius: -1
        stops: [Theme.alpha(bar.color, bar.color.a * 0.65), bar.color]
        start: Qt.point(0, 0.5)
        end: Qt.point(1, 0.5)
        Behavior on width {
            NumberAnimation { duration: bar.spring.duration; easing.type: bar.spring.type }
        }
    }
}
