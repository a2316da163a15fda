import QtQuick
import Quillbay 1.0

// A glass pane in a rounded shape (a capsule when radius is half the height). Linux has no
// system glass material: a translucent light fill with a faint sheen stands in for it. With
// reduced transparency it becomes a flat dark fill with a hairline.
Item {
    id: glass
    property var tint: null
    property bool interactive: false
    property real radius: 0
    property bool reduceTransparency: Accessibility.reduceTransparency
    default property alias content: body.data

    readonly property bool hasTint: tint !== null && tint !== undefined

    Rectangle {
        objectName: "glassFill"
        anchors.fill: parent
        radius: glass.radius
        color: glass.reduceTransparency
               ? (glass.hasTint ? glass.tint : Qt.rgba(0.09, 0.12, 0.11, 1))
               : (glass.hasTint ? Theme.alpha(glass.tint, 0.22)
                                : Theme.alpha("white", glass.interactive && hover.hovered ? 0.09 : 0.06))
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }
    GradientShape {
        anchors.fill: parent
        visible: !glass.reduceTransparency
        radius: glass.radius
        stops: [Theme.alpha("white", 0.08), "transparent"]
        end: Qt.point(0.5, 0.5)
    }
    Item {
        id: body
        anchors.fill: parent
    }
    GradientShape {
        anchors.fill: parent
        radius: glass.radius
        filled: false
        lineWidth: 0.5
        centred: glass.reduceTransparency
        stops: glass.reduceTransparency ? [Theme.hairline] : Theme.rim
    }

    HoverHandler { id: hover; enabled: glass.interactive }
}
