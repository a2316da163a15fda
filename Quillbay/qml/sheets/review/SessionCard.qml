import QtQuick
import Quillbay 1.0

// One recent session in the list: project, RUNNING while it runs, tool and end, summary.
Rectangle {
    id: card
    required property string sessionId
    required property string projectName
    required property bool running
    required property string toolLine
    required property string summary
    required property bool selected
    signal chosen(string sessionId)

    implicitHeight: lines.implicitHeight + 24
    radius: 12
    color: selected ? Theme.alpha(Theme.mint, 0.14) : Theme.alpha("white", 0.03)
    border.width: 1
    border.color: selected ? Theme.alpha(Theme.mint, 0.5) : Theme.alpha("white", 0.075)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: projectName
    Accessible.selected: selected
    Accessible.onPressAction: chosen(sessionId)
    Keys.onReturnPressed: chosen(sessionId)
    Keys.onSpacePressed: chosen(sessionId)

    MouseArea {
        anchors.fill: parent
        onClicked: card.chosen(card.sessionId)
    }
    FocusRing { corner: 12 }

    Column {
        id: lines
        x: 12
        y: 12
        width: card.width - 24
        spacing: 4
        Item {
            width: parent.width
            height: name.implicitHeight
            Text {
                id: name
                textFormat: Text.PlainText
                width: parent.width - (runningMark.visible ? runningMark.width + 8 : 0)
                text: card.projectName
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.paper
                font.pixelSize: Theme.textSize("body")
                font.weight: Font.DemiBold
            }
            Text {
                id: runningMark
                textFormat: Text.PlainText
                visible: card.running
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "RUNNING"
                color: Theme.amber
                font.pixelSize: 9
                font.bold: true
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: card.toolLine
            elide: Text.ElideRight
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
        }
        Text {
            textFormat: Text.PlainText
            objectName: "cardSummary"
            width: parent.width
            text: card.summary
            elide: Text.ElideRight
            color: Theme.alpha(Theme.paper, 0.35)
            font.pixelSize: Theme.textSize("caption")
        }
    }
}
