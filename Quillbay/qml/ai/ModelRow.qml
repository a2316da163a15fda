import QtQuick
import Quillbay 1.0

// A local model or an extra worktree: tick (or a lock when kept), tile, name and detail, size
// and date, why button and "Show in Files".
Surface {
    id: row
    required property string key
    required property string itemId
    required property string label
    required property string detail
    required property string symbol
    required property string sizeText
    required property string dateLine
    required property string path
    required property bool kept
    required property bool checked
    required property bool enabled
    property QtObject whySource: null
    signal toggle(string itemId)

    corner: 16
    implicitHeight: 56
    opacity: kept ? 0.78 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: label

    Row {
        id: body
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 4
        Item {
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            Symbol {
                visible: row.kept
                anchors.centerIn: parent
                name: "lock.fill"
                size: 12
                color: Theme.alpha(Theme.paper, 0.35)
            }
            CheckCircle {
                visible: !row.kept
                selected: row.checked
                tint: Theme.amber
                label: row.label
                enabled: row.enabled
                opacity: enabled ? 1 : 0.4
                action: function () { row.toggle(row.itemId) }
            }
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
            width: body.width - 44 - 30 - 8 - 12 - sizeColumn.width - 4 * 5 - 30 - 44
            spacing: 3
            Row {
                width: parent.width
                spacing: 8
                Text {
                    width: Math.min(implicitWidth, parent.width - chip.width - 8)
                    text: row.label
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
                StatusChip {
                    id: chip
                    kind: row.kept ? "keep" : "checkFirst"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: row.detail
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }
        Item { width: 12; height: 1 }
        RowFigure {
            id: sizeColumn
            anchors.verticalCenter: parent.verticalCenter
            text: row.sizeText
            color: row.kept ? Theme.alpha(Theme.paper, 0.6) : Theme.paper
            caption: row.dateLine
        }
        WhyButton {
            anchors.verticalCenter: parent.verticalCenter
            source: row.whySource
            key: row.key
            path: row.path
        }
        Item {
            width: 44
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            RevealButton {
                visible: row.path.length > 0
                path: row.path
            }
        }
    }
}
