import QtQuick
import Quillbay 1.0

// Padded content on a surface (corner 20), as wide as its container.
Item {
    id: card
    property real padding: 16
    property var tint: null
    default property alias content: inner.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    Surface {
        anchors.fill: parent
        corner: 20
        highlighted: false
        tint: Theme.accent
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
