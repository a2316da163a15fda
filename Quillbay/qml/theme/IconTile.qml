import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// A glossy rounded square in a gradient with a white symbol; decoration only.
Item {
    id: tile
    property string symbol: ""
    property var colors: []
    property real size: 28

    readonly property var tileStops: {
        var stops = []
        for (var i = 0; i < colors.length; ++i) stops.push(Theme.alpha(colors[i], 0.82))
        return stops
    }
    readonly property color shadowColor: colors.length > 0
                                         ? Theme.alpha(colors[colors.length - 1], 0.25)
                                         : "transparent"

    width: size
    height: size
    Accessible.ignored: true

    GE.RectangularGlow {
        y: tile.size * 0.1
        width: tile.size
        height: tile.size
        glowRadius: tile.size * 0.15
        cornerRadius: tile.size * 0.3 + glowRadius
        color: tile.shadowColor
    }
    GradientShape {
        anchors.fill: parent
        radius: tile.size * 0.3
        stops: tile.tileStops
        start: Qt.point(0, 0)
        end: Qt.point(1, 1)
    }
    GradientShape {
        anchors.fill: parent
        radius: tile.size * 0.3
        stops: [Theme.alpha("white", 0.28), "transparent"]
        end: Qt.point(0.5, 0.5)
    }
    GradientShape {
        anchors.fill: parent
        radius: tile.size * 0.3
        filled: false
        lineWidth: 0.5
        stops: [Theme.alpha("white", 0.55), Theme.alpha("white", 0.04)]
    }
    Symbol {
        id: glyph
        anchors.centerIn: parent
        name: tile.symbol
        size: tile.size * 0.46
        color: "white"
        font.weight: Font.Medium
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: GE.DropShadow {
            verticalOffset: 0.5
            radius: 0.8
            color: Qt.rgba(0, 0, 0, 0.2)
        }
    }
}
