import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One project's leftovers together, ticked and unticked as a whole.
Surface {
    id: row
    required property int index
    required property string name
    required property string symbol
    required property string detail
    required property string sizeText
    required property string activity
    required property bool activityTertiary
    required property bool folderGone
    required property int checkState
    required property string help
    signal toggle(int index)

    corner: 16
    implicitHeight: 56
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.description: help
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 800
    ToolTip.text: help

    Row {
        id: body
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        anchors.rightMargin: 16
        spacing: 4
        CheckCircle {
            anchors.verticalCenter: parent.verticalCenter
            selected: row.checkState === 2 ? null : row.checkState === 1
            tint: Theme.amber
            label: row.name
            action: function () { row.toggle(row.index) }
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
            width: body.width - 44 - 30 - 8 - 12 - sizeColumn.width - 4 * 4
            spacing: 3
            Row {
                spacing: 8
                Text {
                    text: row.name
                    maximumLineCount: 1
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
                FolderGoneChip {
                    visible: row.folderGone
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: row.detail
                elide: Text.ElideMiddle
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
            caption: row.activity
            captionColor: Theme.alpha(Theme.paper, row.activityTertiary ? 0.35 : 0.6)
        }
    }
}
