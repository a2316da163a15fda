import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One build-output folder: tick, kind tile, project and kind, path and kept archives, size and
// when the project was touched, "Show in Files". The context menu says how it comes back.
Surface {
    id: row
    required property string path
    required property string projectName
    required property string kindTitle
    required property string symbol
    required property bool safe
    required property string pathText
    required property string keptText
    required property string sizeText
    required property string touchText
    required property bool touchGreen
    required property bool checked
    required property string checkLabel
    required property string rebuild
    required property string comesBack
    signal toggle(string path)

    readonly property color rowTint: safe ? Theme.mint : Theme.amber

    corner: 16
    highlighted: checked
    tint: rowTint
    implicitHeight: 58
    Accessible.role: Accessible.ListItem
    Accessible.name: checkLabel
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && rebuild.length > 0
    ToolTip.delay: 800
    ToolTip.text: rebuild

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: row.comesBack
            enabled: false
        }
        MenuItem {
            text: "Show in Files"
            onTriggered: Views.reveal(row.path)
        }
    }

    Row {
        id: body
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        anchors.rightMargin: 6
        spacing: 4
        CheckCircle {
            anchors.verticalCenter: parent.verticalCenter
            selected: row.checked
            tint: row.rowTint
            label: row.checkLabel
            action: function () { row.toggle(row.path) }
        }
        IconTile {
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.symbol
            colors: Theme.categoryColors(row.safe ? "developer" : "files")
            size: 30
        }
        Item { width: 8; height: 1 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - 44 - 30 - 8 - 12 - sizeColumn.width - 40 - 4 * 5
            spacing: 3
            Row {
                spacing: 8
                Text {
                    text: row.projectName
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
                Text {
                    text: row.kindTitle
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("callout")
                    anchors.baseline: parent.children[0].baseline
                }
                SafetyBadge {
                    visible: !row.safe
                    safety: "review"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                width: parent.width
                spacing: 6
                Text {
                    width: Math.min(implicitWidth, parent.width - (kept.visible ? kept.width + 6 : 0))
                    text: row.pathText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                }
                Row {
                    id: kept
                    visible: row.keptText.length > 0
                    spacing: 3
                    Symbol {
                        name: "lock.shield"
                        size: 10
                        color: Theme.green
                    }
                    Text {
                        text: row.keptText
                        color: Theme.green
                        font.pixelSize: Theme.textSize("caption")
                    }
                }
            }
        }
        Item { width: 12; height: 1 }
        RowFigure {
            id: sizeColumn
            anchors.verticalCenter: parent.verticalCenter
            text: row.sizeText
            pixelSize: 19
            caption: row.touchText
            captionColor: row.touchGreen ? Theme.green : Theme.alpha(Theme.paper, 0.6)
            keepsCaptionLine: true
        }
        RevealButton {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 44
            path: row.path
        }
    }
}
