import QtQuick
import Quillbay 1.0

// Glass behind a control row: a flat dark fill with a hairline edge. `tint` null: untinted.
Rectangle {
    property var tint: null
    property bool interactive: false

    color: tint ? tint : Qt.rgba(0.09, 0.12, 0.11, 0.85)
    border.width: 0.5
    border.color: Theme.hairline
}
