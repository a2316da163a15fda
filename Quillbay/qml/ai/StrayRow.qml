import QtQuick
import Quillbay 1.0

// A process left running: alone, as a group's header ("× N", Show each / Hide), or as a member
// of an open group, indented. Alone and as a member it explains itself and offers "Quit…".
ListRow {
    id: row
    required property int rowKind
    required property string key
    required property string explanation
    required property string chipKind
    required property string memoryText
    required property string caption
    required property string command
    required property string quitTitle
    required property string quitMessage
    required property string accessibilityLabel
    required property string accessibilityHint
    required property bool open
    property QtObject whySource: null
    readonly property bool header: rowKind === AIWorkspaceViewModel.Header

    signal toggleGroup(string groupId)
    signal quit(string strayId)

    implicitHeight: Math.max(56, lineHeight + (header ? 12 : 20))
    x: rowKind === AIWorkspaceViewModel.Member ? 24 : 0
    width: parent ? parent.width - x : 0
    category: "ai"
    detail: explanation
    detailElide: Text.ElideNone
    detailLines: 2
    figure: memoryText
    figureCaption: caption
    figureKeepsCaptionLine: true
    leftInset: 12
    rightInset: header ? 16 : 24
    textGap: 12
    figureGap: 12
    activeFocusOnTab: header
    Accessible.role: header ? Accessible.Button : Accessible.ListItem
    Accessible.name: header ? accessibilityLabel : title
    Accessible.description: accessibilityHint
    Accessible.onPressAction: if (header) toggleGroup(key)
    Keys.onReturnPressed: if (header) toggleGroup(key)
    Keys.onSpacePressed: if (header) toggleGroup(key)

    titleTrail: StatusChip {
        kind: row.chipKind
        anchors.verticalCenter: parent.verticalCenter
    }
    trailing: [
        Item { width: 8; height: 1 },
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
        },
        WhyButton {
            visible: !row.header
            anchors.verticalCenter: parent.verticalCenter
            source: row.whySource
            key: "stray:" + row.key
        },
        QuietButton {
            id: quitButton
            objectName: "quitButton"
            visible: !row.header
            anchors.verticalCenter: parent.verticalCenter
            text: "Quit…"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Quit " + row.title
            PlainToolTip {
                visible: quitButton.hovered
                text: row.command
            }
            hoverEnabled: true
            Keys.onReturnPressed: clicked()
            onClicked: confirm.open()
            FocusRing { corner: height / 2 }
        }
    ]

    // Under the line, as the row's own background.
    MouseArea {
        z: -1
        anchors.fill: parent
        enabled: row.header
        onClicked: row.toggleGroup(row.key)
    }
    FocusRing {
        z: -1
        corner: 16
    }

    QuitDialog {
        id: confirm
        title: row.quitTitle
        message: row.quitMessage
        onConfirmed: row.quit(row.key)
    }
}
