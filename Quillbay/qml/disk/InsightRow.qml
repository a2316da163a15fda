import QtQuick
import Quillbay 1.0

// One explanation row of the whole-disk page: icon tile, title, detail (never cut), an
// optional small action, the size and an optional Show in Files button.
Surface {
    id: row
    required property string symbol
    required property color color0
    required property color color1
    required property string title
    required property bool hasBytes
    required property real bytes
    required property string detail
    required property string path
    required property string action
    required property string actionTitle
    required property bool isHighlighted
    signal actionRequested(string action)

    objectName: "insightRow"
    corner: 18
    highlighted: isHighlighted
    tint: Theme.amber
    width: parent ? parent.width : 600
    implicitHeight: Math.max(texts.implicitHeight, trailing.implicitHeight, 32) + 32
    height: implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + detail

    IconTile {
        id: tile
        x: 16
        y: 16
        symbol: row.symbol
        colors: [row.color0, row.color1]
        size: 32
    }
    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: trailing.left
        anchors.rightMargin: 12
        y: 16
        spacing: 4
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            color: Theme.paper
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            objectName: "insightDetail"
            width: parent.width
            text: row.detail
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: 13
            lineHeight: 1.15
            wrapMode: Text.WordWrap
        }
        Item {
            width: 1
            height: 4
            visible: row.action.length > 0
        }
        QuietButton {
            id: actionButton
            objectName: "insightAction"
            visible: row.action.length > 0
            text: row.actionTitle
            font.pixelSize: 12
            implicitHeight: 30
            activeFocusOnTab: visible
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: row.actionRequested(row.action)
            Keys.onReturnPressed: row.actionRequested(row.action)
            Keys.onEnterPressed: row.actionRequested(row.action)
            FocusRing {
                anchors.fill: parent
                corner: height / 2
                visible: actionButton.activeFocus
            }
        }
    }
    Column {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
        spacing: 6
        SizeText {
            anchors.right: parent.right
            visible: row.hasBytes
            bytes: row.bytes
            size: 22
            weight: Font.Light
        }
        RevealButton {
            anchors.right: parent.right
            visible: row.path.length > 0
            side: 30
            path: row.path
        }
    }
}
