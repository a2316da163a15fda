import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbay 1.0

// One thing the clean will touch: its symbol, title, whether it can be put back and its
// size; open, what changes, whether it can be undone, what it costs and when the space
// comes back. A click on the header (or Space/Return on it) opens or closes it.
Item {
    id: card
    required property string symbol
    required property string title
    required property string size
    required property string change
    required property string undo
    required property string cost
    required property string returns
    required property bool undoable
    required property string undoHelp
    property bool open: false

    implicitHeight: column.implicitHeight + 24

    function toggle() { card.open = !card.open }

    Surface {
        anchors.fill: parent
        corner: 14
    }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Item {
            id: header
            objectName: "actionHeader"
            width: parent.width
            height: headerRow.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: card.title + ", " + card.size + ", " + card.undoHelp
            Accessible.onPressAction: card.toggle()
            Keys.onSpacePressed: card.toggle()

            MouseArea {
                anchors.fill: parent
                onClicked: card.toggle()
            }
            FocusRing { corner: 6 }

            RowLayout {
                id: headerRow
                width: parent.width
                spacing: 10
                Symbol {
                    Layout.preferredWidth: 22
                    name: card.symbol
                    size: 15
                    color: Theme.alpha(Theme.paper, 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.title
                    color: Theme.paper
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.maximumWidth: headerRow.width - 170
                }
                Symbol {
                    objectName: "undoMark"
                    name: card.undoable ? "arrow.uturn.backward.circle" : "bolt.circle"
                    size: Theme.textSize("caption") + 2
                    color: card.undoable ? Theme.accent : Theme.amber
                    HoverHandler { id: undoHover }
                    ToolTip.visible: undoHover.hovered
                    // Whether the action can be undone: a sentence of ours.
                    ToolTip.text: card.undoHelp
                }
                Item { Layout.fillWidth: true }
                Text {
                    textFormat: Text.PlainText
                    text: card.size
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("body")
                }
                Symbol {
                    name: "chevron.down"
                    size: Theme.textSize("caption2")
                    color: Theme.alpha(Theme.paper, 0.4)
                    rotation: card.open ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                }
            }
        }

        GridLayout {
            objectName: "actionDetails"
            visible: card.open
            width: parent.width
            columns: 2
            columnSpacing: 12
            rowSpacing: 6

            Repeater {
                model: [["What changes", card.change], ["Can I undo it?", card.undo],
                        ["What it costs", card.cost], ["Space comes back", card.returns]]
                delegate: Text {
                    textFormat: Text.PlainText
                    required property var modelData
                    required property int index
                    // Labels fill the first column, answers the second.
                    Layout.row: index
                    Layout.column: 0
                    Layout.preferredWidth: 118
                    Layout.alignment: Qt.AlignTop
                    text: modelData[0]
                    color: Theme.alpha(Theme.paper, 0.4)
                    font.pixelSize: 13
                }
            }
            Repeater {
                model: [card.change, card.undo, card.cost, card.returns]
                delegate: Text {
                    textFormat: Text.PlainText
                    required property var modelData
                    required property int index
                    Layout.row: index
                    Layout.column: 1
                    Layout.fillWidth: true
                    text: modelData
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
