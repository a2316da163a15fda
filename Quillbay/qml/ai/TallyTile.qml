import QtQuick
import Quillbay 1.0

// One of the page's three tallies: a tinted dot and title, the figure, and a caption.
Surface {
    id: tile
    required property string title
    required property string value
    required property string caption
    required property color tint

    corner: 18
    highlighted: false
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value + ", " + caption

    Column {
        id: column
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 4
        Row {
            spacing: 6
            Rectangle {
                width: 6
                height: 6
                radius: 3
                color: tile.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: tile.title
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
                font.weight: Font.DemiBold
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "tallyValue"
            text: tile.value
            color: Theme.paper
            font.pixelSize: 24
            font.weight: Font.Light
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: tile.caption
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.alpha(Theme.paper, 0.35)
            font.pixelSize: Theme.textSize("caption")
        }
    }
}
