import QtQuick

// A thin track filled to `fraction` in `color`.
Item {
    id: bar
    property real fraction: 0
    property color color: "white"

    implicitHeight: 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    Rectangle {
        objectName: "fill"
        height: parent.height
        radius: height / 2
        width: parent.width * Math.max(0, Math.min(1, bar.fraction))
        color: bar.color
    }
}
