import QtQuick
import Quillbay 1.0

// A thin capsule filled to a fraction, never less than a 3-point sliver.
Item {
    id: bar
    property real fraction: 0
    property color color: Theme.accent

    readonly property var spring: Motion.spring(0.5, 1)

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
        width: Theme.barFill(bar.width, bar.fraction)
        radius: -1
        stops: [Theme.alpha(bar.color, bar.color.a * 0.65), bar.color]
        start: Qt.point(0, 0.5)
        end: Qt.point(1, 0.5)
        Behavior on width {
            NumberAnimation { duration: bar.spring.duration; easing.type: bar.spring.type }
        }
    }
}
