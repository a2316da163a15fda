import QtQuick
import Quillbay 1.0

// A planned item set aside since the agent made the plan, with the reason.
Surface {
    id: row
    required property string itemId
    required property string label
    required property string reason

    corner: 16
    tint: Theme.mint
    opacity: 0.8
    implicitHeight: lines.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: label + ", " + reason

    Row {
        x: 12
        width: row.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Symbol {
            width: 28
            name: "lock.fill"
            size: 13
            color: Theme.alpha(Theme.paper, 0.6)
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: lines
            width: parent.width - 40
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.label
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.paper
                font.pixelSize: Theme.textSize("body")
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.reason
                wrapMode: Text.Wrap
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
            }
        }
    }
}
