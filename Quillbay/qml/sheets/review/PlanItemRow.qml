import QtQuick
import Quillbay 1.0

// One item an agent's plan will remove: tick, label and safety chip, whose it is, size, why.
Surface {
    id: row
    required property string itemId
    required property string label
    required property string chipKind
    required property string attribution
    required property string sizeText
    required property string path
    required property bool ticked
    property QtObject whySource: null
    signal toggle(string itemId)

    corner: 16
    tint: Theme.mint
    implicitHeight: Math.max(68, body.implicitHeight + 24)
    Accessible.role: Accessible.ListItem
    Accessible.name: label

    Row {
        id: body
        x: 12
        width: row.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        CheckCircle {
            anchors.verticalCenter: parent.verticalCenter
            selected: row.ticked
            tint: Theme.mint
            label: row.label
            action: function () { row.toggle(row.itemId) }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - 44 - size.width - why.width - 12 * 3
            spacing: 2
            Row {
                width: parent.width
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    width: Math.min(implicitWidth, parent.width - chip.width - 8)
                    text: row.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.Medium
                }
                StatusChip {
                    id: chip
                    kind: row.chipKind
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.attribution
                elide: Text.ElideRight
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
            }
        }
        Text {
            id: size
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: row.sizeText
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
        }
        WhyButton {
            id: why
            anchors.verticalCenter: parent.verticalCenter
            source: row.whySource
            key: row.itemId
            path: row.path
        }
    }
}
