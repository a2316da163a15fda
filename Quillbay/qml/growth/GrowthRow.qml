import QtQuick
import Quillbay 1.0

// One folder that grew or shrank: the arrow, its name, path and bar, the signed change with
// before → after, and Show in Files.
Surface {
    id: row
    required property string symbol
    required property real fraction
    required property string name
    required property string shownPath
    required property string change
    required property string beforeAfter
    required property string path
    property color listTint: Theme.amber

    objectName: "growthRow"
    corner: 16
    tint: Theme.mint
    implicitHeight: Math.max(texts.implicitHeight, 44) + 16
    height: implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + change

    Symbol {
        id: arrow
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        name: row.symbol
        size: 15
        color: row.listTint
    }
    Column {
        id: texts
        anchors.left: arrow.right
        anchors.leftMargin: 14
        anchors.right: numbers.left
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.name
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.shownPath
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
            elide: Text.ElideMiddle
        }
        ProportionBar {
            width: parent.width
            fraction: row.fraction
            color: row.listTint
        }
    }
    Column {
        id: numbers
        anchors.right: reveal.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            anchors.right: parent.right
            text: row.change
            color: Theme.paper
            font.pixelSize: 19
            font.weight: Font.Light
        }
        Text {
            textFormat: Text.PlainText
            anchors.right: parent.right
            text: row.beforeAfter
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
        }
    }
    RevealButton {
        id: reveal
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 44
        path: row.path
    }
}
