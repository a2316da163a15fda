import QtQuick
import Quillbay 1.0

// The translucent panel under rows, tiles and cards: sheen, fill, the content, then the rim.
Item {
    id: surface
    property real corner: 18
    property bool highlighted: false
    property color tint: Theme.accent
    property bool hover: hoverHandler.hovered
    property bool increaseContrast: Accessibility.increaseContrast
    default property alias content: body.data

    GradientShape {
        anchors.fill: parent
        radius: surface.corner
        stops: [Theme.alpha("white", 0.035), "transparent"]
        end: Qt.point(0.5, 0.5)
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.corner
        color: surface.increaseContrast ? Theme.alpha("white", 0.05) : "transparent"
    }
    Rectangle {
        objectName: "surfaceFill"
        anchors.fill: parent
        radius: surface.corner
        color: surface.hover ? Theme.surfaceHover : Theme.surfaceFill
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }
    Item {
        id: body
        anchors.fill: parent
    }
    // Present but clear with standard contrast, so switching it never moves anything.
    Rectangle {
        anchors.fill: parent
        radius: surface.corner
        color: "transparent"
        border.width: 1
        border.color: surface.increaseContrast ? Theme.alpha("white", 0.38) : "transparent"
    }
    GradientShape {
        anchors.fill: parent
        radius: surface.corner
        filled: false
        lineWidth: 0.5
        stops: surface.highlighted ? [Theme.alpha(surface.tint, 0.4)] : Theme.rim
    }

    HoverHandler { id: hoverHandler }
}
