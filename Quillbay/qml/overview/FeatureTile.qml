import QtQuick
import Quillbay 1.0

// One of the overview's three first-run tiles: what the application does, in a line.
// Decoration with words; clicking does nothing.
Row {
    id: tile
    required property string symbol
    property var colors: []
    required property string title
    required property string caption

    spacing: 14
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + caption

    IconTile {
        anchors.verticalCenter: parent.verticalCenter
        symbol: tile.symbol
        colors: tile.colors
        size: 32
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            text: tile.title
            color: Theme.paper
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            text: tile.caption
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: 13
        }
    }
}
