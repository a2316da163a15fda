import QtQuick
import Quillbay 1.0

// A square tile with a gradient of `colors` and the symbol on it.
Rectangle {
    id: tile
    property string symbol: ""
    property var colors: [Theme.mint, Theme.sky]
    property real size: 28

    width: size
    height: size
    radius: size * 0.3
    gradient: Gradient {
        GradientStop { position: 0; color: tile.colors.length > 0 ? tile.colors[0] : "transparent" }
        GradientStop { position: 1; color: tile.colors.length > 1 ? tile.colors[1] : "transparent" }
    }

    Symbol {
        anchors.centerIn: parent
        name: tile.symbol
        size: tile.size * 0.5
        color: Theme.ink
    }
}
