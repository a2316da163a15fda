import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// The large dark frosted panel: sheen, tinted body, content, diagonal rim, soft shadow.
Item {
    id: pane
    property real radius: 0
    property bool reduceTransparency: Accessibility.reduceTransparency
    default property alias content: body.data

    GE.RectangularGlow {
        x: 4
        y: 8
        width: pane.width
        height: pane.height
        glowRadius: 12
        spread: 0
        cornerRadius: pane.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    GradientShape {
        anchors.fill: parent
        radius: pane.radius
        stops: [Theme.alpha("white", 0.06), "transparent"]
        end: Qt.point(0.5, 0.3)
    }
    Rectangle {
        objectName: "frostBody"
        anchors.fill: parent
        radius: pane.radius
        opacity: pane.reduceTransparency ? 1 : 0.62
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.07, 0.13, 0.12, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.04, 0.08, 0.08, 1) }
        }
    }
    Item {
        id: body
        anchors.fill: parent
    }
    GradientShape {
        anchors.fill: parent
        radius: pane.radius
        filled: false
        lineWidth: 0.5
        stops: [Theme.alpha("white", 0.22), Theme.alpha("white", 0.04), Theme.alpha("white", 0.08)]
        start: Qt.point(0, 0)
        end: Qt.point(1, 1)
    }
}
