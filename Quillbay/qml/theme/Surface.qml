import QtQuick
import Quillbay 1.0

// The card surface behind a block: a rounded body that brightens under the pointer and a
// thin rim. Place it behind padded content (it neither pads nor clips).
Rectangle {
    id: surface
    property real corner: 18
    property bool highlighted: false
    property color tint: Theme.accent
    property bool hover: hoverHandler.hovered

    radius: corner
    color: hover ? Theme.surfaceHover : Theme.surfaceFill
    border.width: 0.5
    border.color: highlighted ? Qt.rgba(tint.r, tint.g, tint.b, 0.4) : Qt.rgba(1, 1, 1, 0.12)

    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }

    HoverHandler { id: hoverHandler }
}
