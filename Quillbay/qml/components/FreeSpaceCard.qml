import QtQuick
import Quillbay 1.0

// The free-space timeline in a card: "Free space", the span it covers, and the chart of
// the disk group's free-space points (App.disk by default). Self-contained: the page that
// shows it decides when.
Card {
    id: card
    property DiskState disk: App.disk

    padding: 22

    Column {
        width: parent.width
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, span.implicitHeight)
            Eyebrow {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Free space"
            }
            Text {
                id: span
                textFormat: Text.PlainText
                objectName: "freeSpaceSpan"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: chart.spanText
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: 12
            }
        }
        FreeSpaceChart {
            id: chart
            objectName: "freeSpaceChart"
            width: parent.width
            height: 130
            disk: card.disk
            Accessible.role: Accessible.Chart
            Accessible.name: "Free space, " + spanText
        }
    }
}
