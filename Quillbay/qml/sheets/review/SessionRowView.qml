import QtQuick
import Quillbay 1.0

// One thing a session left: its decision mark, tile, label and chip, reason, size, why button
// and, for a process, "Quit…" behind a confirmation.
Surface {
    id: row
    required property string rowId
    required property string label
    required property string reason
    required property bool tickable
    required property bool ticked
    required property string markSymbol
    required property string chipKind
    required property string tileSymbol
    required property real rowOpacity
    required property string bytesText
    required property bool bytesPrimary
    required property bool itemWhy
    required property bool processWhy
    required property string path
    required property string quitTitle
    required property string quitMessage
    property QtObject whySource: null
    signal toggle(string rowId)
    signal quit(string rowId)

    corner: 16
    opacity: rowOpacity
    implicitHeight: Math.max(56, body.implicitHeight + 24)
    Accessible.role: Accessible.ListItem
    Accessible.name: label

    Row {
        id: body
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 24
        spacing: 12
        Item {
            // One width for ticks and marks, so the tiles of all rows line up.
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            CheckCircle {
                visible: row.tickable
                selected: row.ticked
                tint: Theme.mint
                label: row.label
                action: function () { row.toggle(row.rowId) }
            }
            Symbol {
                visible: !row.tickable
                anchors.centerIn: parent
                name: row.markSymbol
                size: 13
                color: Theme.alpha(Theme.paper, 0.6)
            }
        }
        IconTile {
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.tileSymbol
            colors: Theme.categoryColors("ai")
            size: 28
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - 44 - 28 - trailing.width - 12 * 4
            spacing: 3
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
                text: row.reason
                wrapMode: Text.Wrap
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                textFormat: Text.PlainText
                visible: row.bytesText.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.bytesText
                color: row.bytesPrimary ? Theme.paper : Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("body")
            }
            WhyButton {
                visible: row.itemWhy
                anchors.verticalCenter: parent.verticalCenter
                source: row.whySource
                key: "item:" + row.rowId
                path: row.path
            }
            WhyButton {
                visible: row.processWhy
                anchors.verticalCenter: parent.verticalCenter
                source: row.whySource
                key: "process:" + row.rowId
            }
            QuietButton {
                objectName: "quitButton"
                visible: row.processWhy
                anchors.verticalCenter: parent.verticalCenter
                text: "Quit…"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Quit " + row.label
                Keys.onReturnPressed: clicked()
                onClicked: confirm.open()
                FocusRing { corner: height / 2 }
            }
        }
    }

    QuitDialog {
        id: confirm
        title: row.quitTitle
        message: row.quitMessage
        onConfirmed: row.quit(row.rowId)
    }
}
