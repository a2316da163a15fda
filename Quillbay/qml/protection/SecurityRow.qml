import QtQuick
import Quillbay 1.0

// One finding: its icon, title and risk, what it is, the reasons, and its actions (show in
// Files, open its settings, move to the Trash). The page decides what the actions do.
Item {
    id: row
    required property string findingId
    required property string title
    required property string subtitle
    required property var reasons
    required property string symbol
    required property color gradientStart
    required property color gradientEnd
    required property bool highlighted
    required property string badgeText
    required property color badgeColor
    required property bool showsReveal
    required property string path
    required property bool showsSettings
    required property string settingsUrl
    required property bool showsTrash

    signal openSettings(string url)
    signal trash(string findingId)

    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Surface {
        anchors.fill: parent
        corner: 16
        tint: Theme.amber
        highlighted: row.highlighted
    }
    IconTile {
        id: icon
        x: 14
        y: 14
        size: 30
        symbol: row.symbol
        colors: [row.gradientStart, row.gradientEnd]
    }
    Column {
        id: content
        x: icon.x + icon.width + 14
        y: 14
        width: actions.x - 10 - x
        spacing: 4

        Row {
            spacing: 8
            Text {
                id: titleText
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, content.width - badge.width - 8)
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                color: Theme.paper
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RiskBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                text: row.badgeText
                color: row.badgeColor
            }
        }
        Text {
            textFormat: Text.PlainText
            width: content.width
            text: row.subtitle
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: 12
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        Repeater {
            model: row.reasons
            DotLabel {
                required property string modelData
                text: modelData
                textWidth: content.width
            }
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        RevealButton {
            objectName: "revealButton"
            visible: row.showsReveal
            path: row.path
        }
        HoverTintButton {
            objectName: "settingsButton"
            visible: row.showsSettings
            symbol: "gearshape"
            help: "Open in Settings"
            restColor: Theme.alpha(Theme.paper, 0.6)
            onClicked: row.openSettings(row.settingsUrl)
        }
        HoverTintButton {
            objectName: "trashButton"
            visible: row.showsTrash
            symbol: "trash"
            help: "Move to Trash"
            hoverTint: Theme.danger
            onClicked: row.trash(row.findingId)
        }
    }
}
