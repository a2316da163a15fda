import QtQuick

// A symbol by its system name, drawn as a glyph of `size` in `color`.
Rectangle {
    property string name: ""
    property real size: 14

    width: size
    height: size
    radius: size / 2
}
