import QtQuick
import Quillbay 1.0

// The health report: battery, memory, uptime and heat tiles, the processes holding the most
// memory and one highlighted line per piece of advice.
Column {
    id: card
    required property ProtectionViewModel viewModel

    spacing: 10
    Accessible.role: Accessible.Grouping
    Accessible.name: "Health"

    Eyebrow {
        leftPadding: 4
        objectName: "healthTitle"
        text: "Health"
    }
    Row {
        id: tiles
        width: card.width
        spacing: 10
        Repeater {
            model: card.viewModel.healthTiles
            Item {
                id: tile
                required property string title
                required property string symbol
                required property string value
                required property bool amber
                required property string detail

                width: (tiles.width - (tiles.spacing * Math.max(card.viewModel.healthTiles.count - 1, 0)))
                       / Math.max(card.viewModel.healthTiles.count, 1)
                height: tileColumn.implicitHeight + 32
                Accessible.role: Accessible.StaticText
                Accessible.name: title + ": " + value + ", " + detail

                Surface {
                    anchors.fill: parent
                    corner: 18
                    tint: Theme.mint
                }
                Column {
                    id: tileColumn
                    x: 16
                    y: 16
                    width: tile.width - 32
                    spacing: 6
                    Row {
                        spacing: 5
                        Symbol {
                            name: tile.symbol
                            size: 13
                            color: Theme.alpha(Theme.paper, 0.6)
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: tile.title
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "healthValue"
                        text: tile.value
                        color: tile.amber ? Theme.amber : Theme.paper
                        font.pixelSize: 26
                        font.weight: Font.Light
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: tile.detail
                        color: Theme.alpha(Theme.paper, 0.4)
                        font.pixelSize: Theme.textSize("caption")
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
    Item {
        visible: card.viewModel.holders.count > 0
        width: card.width
        height: visible ? holderRow.implicitHeight + 24 : 0
        Surface {
            anchors.fill: parent
            corner: 16
            tint: Theme.mint
        }
        Row {
            id: holderRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Row {
                spacing: 5
                Symbol {
                    name: "cpu"
                    size: 13
                    color: Theme.alpha(Theme.paper, 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "holdingMemoryTitle"
                    text: "Holding memory now"
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
            Repeater {
                model: card.viewModel.holders
                Row {
                    id: holder
                    required property string name
                    required property string bytes
                    required property string detail
                    required property string advice
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: name + " " + bytes + " " + detail
                    PlainToolTip {
                        visible: holderHover.hovered && holder.advice.length > 0
                        text: holder.advice
                        delay: 600
                    }
                    HoverHandler { id: holderHover }
                    Text {
                        textFormat: Text.PlainText
                        text: holder.name
                        color: Theme.paper
                        font.pixelSize: Theme.textSize("callout")
                        font.weight: Font.Medium
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: holder.bytes
                        color: Theme.paper
                        font.pixelSize: Theme.textSize("callout")
                        font.family: "DejaVu Sans"
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: holder.detail
                        color: Theme.alpha(Theme.paper, 0.4)
                        font.pixelSize: Theme.textSize("caption")
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
    Repeater {
        model: card.viewModel.advice
        Item {
            id: adviceRow
            required property string modelData
            width: card.width
            height: adviceText.implicitHeight + 24
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData
            Surface {
                anchors.fill: parent
                corner: 16
                tint: Theme.amber
                highlighted: true
            }
            Symbol {
                id: bulb
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "lightbulb"
                size: 14
                color: Theme.alpha(Theme.paper, 0.6)
            }
            Text {
                id: adviceText
                textFormat: Text.PlainText
                x: bulb.x + bulb.width + 8
                width: adviceRow.width - x - 16
                anchors.verticalCenter: parent.verticalCenter
                text: adviceRow.modelData
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
                wrapMode: Text.WordWrap
            }
        }
    }
}
