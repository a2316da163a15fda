import QtQuick
import Quillbay 1.0

// One clean: when, what was estimated against the free space it gave back, its lines (with
// skipped counts) and its summary note.
Card {
    id: card
    required property string date
    required property double estimated
    required property string freeSpace
    required property string summary
    required property var lines

    padding: 22
    Accessible.role: Accessible.Grouping
    Accessible.name: card.date

    Column {
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: figure.height

            Text {
                id: when
                textFormat: Text.PlainText
                anchors.baseline: clearedWord.baseline
                text: card.date
                color: Theme.paper
                font.pixelSize: Theme.textSize("headline")
                font.weight: Font.DemiBold
            }
            Text {
                id: clearedWord
                textFormat: Text.PlainText
                anchors.right: figure.left
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                text: "cleared"
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
            SizeText {
                id: figure
                anchors.right: free.left
                anchors.rightMargin: 10
                bytes: card.estimated
                size: 24
                weight: Font.Light
            }
            Text {
                id: free
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.baseline: clearedWord.baseline
                text: card.freeSpace
                color: Theme.alpha(Theme.paper, 0.4)
                font.pixelSize: Theme.textSize("caption")
            }
        }

        Repeater {
            model: card.lines
            delegate: Item {
                id: lineRow
                required property string title
                required property string skipped
                required property string size
                width: parent ? parent.width : 0
                height: lineTitle.implicitHeight + 2

                Text {
                    id: lineTitle
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: lineRow.title
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("callout")
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.left: lineTitle.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: lineRow.skipped !== ""
                    text: lineRow.skipped
                    color: Theme.caution
                    font.pixelSize: Theme.textSize("caption")
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: lineRow.size
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("callout")
                }
            }
        }

        Row {
            visible: card.summary !== ""
            spacing: 6
            Symbol {
                name: "info.circle"
                size: 12
                color: Theme.alpha(Theme.paper, 0.6)
            }
            Text {
                textFormat: Text.PlainText
                text: card.summary
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
            }
        }
    }
}
