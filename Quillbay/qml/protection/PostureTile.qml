import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// One of the system's defences: its status mark, name, what it does and, when it is off and
// has a settings link, "Turn on in Settings".
Item {
    id: tile
    property string title: ""
    property string detail: ""
    property string mark: "questionmark"
    property color tint: Theme.paper
    property bool showsTurnOn: false

    signal turnOn()

    implicitHeight: Math.max(92, body.implicitHeight + 28)
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Surface {
        anchors.fill: parent
        corner: 16
        tint: Theme.mint
    }
    Row {
        id: body
        x: 14
        y: 14
        width: tile.width - 28
        spacing: 12

        Rectangle {
            width: 30
            height: 30
            radius: 15
            color: Theme.alpha(tile.tint, 0.16)
            Symbol {
                anchors.centerIn: parent
                name: tile.mark
                size: 14
                color: tile.tint
                font.weight: Font.Bold
            }
        }
        Column {
            width: body.width - 42
            spacing: 3
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: tile.title
                color: Theme.paper
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: tile.detail
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
            T.AbstractButton {
                id: turnOnButton
                objectName: "turnOnButton"
                visible: tile.showsTurnOn
                topPadding: 2
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight + topPadding
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Turn on in Settings"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: tile.turnOn()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "Turn on in Settings"
                    color: Theme.mint
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                FocusRing { corner: 4 }
            }
        }
    }
}
