import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// A process left running: alone, as a group's header ("× N", Show each / Hide), or as a member
// of an open group, indented. Alone and as a member it explains itself and offers "Quit…".
Surface {
    id: row
    required property string rowKind
    required property string key
    required property string title
    required property string explanation
    required property string chipKind
    required property string symbol
    required property string memoryText
    required property string caption
    required property string command
    required property string quitTitle
    required property string quitMessage
    required property string accessibilityLabel
    required property string accessibilityHint
    required property bool open
    property QtObject whySource: null
    readonly property bool header: rowKind === "header"

    signal toggleGroup(string groupId)
    signal quit(string strayId)

    corner: 16
    implicitHeight: Math.max(56, body.implicitHeight + (header ? 12 : 20))
    x: rowKind === "member" ? 24 : 0
    width: parent ? parent.width - x : 0
    activeFocusOnTab: header
    Accessible.role: header ? Accessible.Button : Accessible.ListItem
    Accessible.name: header ? accessibilityLabel : title
    Accessible.description: accessibilityHint
    Accessible.onPressAction: if (header) toggleGroup(key)
    Keys.onReturnPressed: if (header) toggleGroup(key)
    Keys.onSpacePressed: if (header) toggleGroup(key)

    MouseArea {
        anchors.fill: parent
        enabled: row.header
        onClicked: row.toggleGroup(row.key)
    }
    FocusRing {
        corner: 16
    }

    Row {
        id: body
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 12 - (row.header ? 4 : 12)
        spacing: 12
        IconTile {
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.symbol
            colors: Theme.categoryColors("ai")
            size: 30
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - 30 - trailing.width - 36
            spacing: 3
            Row {
                spacing: 8
                Text {
                    text: row.title
                    color: Theme.paper
                    maximumLineCount: 1
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
                StatusChip {
                    kind: row.chipKind
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: row.explanation
                wrapMode: Text.Wrap
                maximumLineCount: 2
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            RowFigure {
                anchors.verticalCenter: parent.verticalCenter
                text: row.memoryText
                caption: row.caption
                keepsCaptionLine: true
            }
            Item { width: 8; height: 1 }
            Symbol {
                visible: row.header
                name: "chevron.right"
                size: 14
                width: 36
                height: 44
                rotation: row.open ? 90 : 0
                color: Theme.alpha(Theme.paper, 0.35)
                anchors.verticalCenter: parent.verticalCenter
                Behavior on rotation { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            }
            WhyButton {
                visible: !row.header
                anchors.verticalCenter: parent.verticalCenter
                source: row.whySource
                key: "stray:" + row.key
            }
            QuietButton {
                objectName: "quitButton"
                visible: !row.header
                anchors.verticalCenter: parent.verticalCenter
                text: "Quit…"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Quit " + row.title
                ToolTip.visible: hovered
                ToolTip.text: row.command
                hoverEnabled: true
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
        onConfirmed: row.quit(row.key)
    }
}
