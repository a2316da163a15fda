import QtQuick
import Quillbay 1.0

// A file's icon, 30 × 30: the desktop theme's icon for its type, else a plain glyph.
Item {
    id: icon
    property string path: ""

    width: 30
    height: 30

    FileIconItem {
        id: themed
        anchors.fill: parent
        path: icon.path
    }
    Symbol {
        anchors.centerIn: parent
        visible: !themed.hasIcon
        name: "doc.text.magnifyingglass"
        size: 18
        color: Theme.alpha(Theme.paper, 0.6)
    }
}
