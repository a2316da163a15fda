import QtQuick
import Quillbay 1.0

// One finding of the page: tick, icon, title and what it is, size. Stands in for the cleanup
// page's finding row until both pages share it.
Surface {
    id: row
    required property string recipe
    required property string title
    required property string subtitle
    required property string symbol
    required property string safety
    required property string sizeText
    required property string caption
    required property int checkState
    required property bool actionable
    signal toggle(string recipe)

    corner: 16
    implicitHeight: 64
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    Row {
        anchors.fill: parent
        anchors.rightMargin: 16
        spacing: 4
        CheckCircle {
            anchors.verticalCenter: parent.verticalCenter
            selected: row.checkState === 2 ? null : row.checkState === 1
            tint: row.safety === "safe" ? Theme.mint : Theme.amber
            label: row.title
            enabled: row.actionable
            opacity: enabled ? 1 : 0.4
            action: function () { row.toggle(row.recipe) }
        }
        IconTile {
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.symbol
            colors: Theme.categoryColors("ai")
            size: 30
        }
        Item { width: 8; height: 1 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - 30 - 8 - 8 - sizeColumn.width - 16
            spacing: 3
            Row {
                spacing: 8
                Text {
                    text: row.title
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
                SafetyBadge {
                    safety: row.safety
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: row.subtitle
                elide: Text.ElideRight
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }
        Item { width: 8; height: 1 }
        Column {
            id: sizeColumn
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                anchors.right: parent.right
                text: row.sizeText
                color: Theme.paper
                font.pixelSize: 17
                font.weight: Font.Light
            }
            Text {
                anchors.right: parent.right
                text: row.caption
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
            }
        }
    }
}
