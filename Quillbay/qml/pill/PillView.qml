import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The pill: a black shape hanging from the screen's top edge, its compact row showing what
// the application does and, expanded, a headline, a summary line, the newest activity lines
// and a progress bar or the pill's buttons. Fills its window; the pill keeps to the
// window's top-right corner.
Item {
    id: root
    required property PillViewModel viewModel

    readonly property bool expanded: viewModel.expanded
    readonly property var spring: Motion.spring(viewModel.springResponse, 0.86)
    readonly property bool working: viewModel.face === PillViewModel.Working

    implicitWidth: viewModel.expandedWidth
    implicitHeight: viewModel.expandedHeight

    Item {
        id: pill
        anchors.top: parent.top
        anchors.right: parent.right
        width: root.expanded ? root.viewModel.expandedWidth : root.viewModel.collapsedWidth
        height: root.expanded ? root.viewModel.expandedHeight : root.viewModel.bandHeight
        clip: true
        Accessible.role: Accessible.Pane
        Accessible.name: root.viewModel.headline

        Behavior on width {
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.type; easing.overshoot: root.spring.overshoot }
        }
        Behavior on height {
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.type; easing.overshoot: root.spring.overshoot }
        }

        PillShapeItem {
            anchors.fill: parent
            ear: 9
            radius: root.expanded ? 28 : root.viewModel.bandHeight / 2
            color: "black"
            // A tap outside the buttons opens or closes the pill.
            TapHandler { onTapped: root.viewModel.toggleExpanded() }
        }

        // The compact row, left of the housing.
        Row {
            id: compact
            x: 9 + 12
            width: root.viewModel.contentWidth - 22
            height: root.viewModel.bandHeight
            spacing: 8

            Item {
                id: mark
                width: childrenRect.width
                height: parent.height
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.working
                    spacing: 2
                    ProgressRing {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        fraction: root.viewModel.ringFraction
                    }
                    FoxMascot {
                        anchors.verticalCenter: parent.verticalCenter
                        mood: "running"
                        size: 24
                        width: 24
                        height: 24
                    }
                }
                FoxFace {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.working && root.viewModel.face !== PillViewModel.Hidden
                    width: root.viewModel.face === PillViewModel.Resting ? 19 : 22
                    height: width
                    eyesClosed: root.viewModel.face !== PillViewModel.Alert
                    happy: root.viewModel.face === PillViewModel.Finished
                    Rectangle {
                        visible: root.viewModel.face === PillViewModel.Alert
                        width: 6
                        height: 6
                        radius: 3
                        color: Theme.amber
                        x: parent.width - 3 + 3
                        y: -3 - 1
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: compact.width - mark.width - compact.spacing
                horizontalAlignment: Text.AlignRight
                text: root.viewModel.trailingText
                maximumLineCount: 1
                font.pixelSize: root.viewModel.trailingTone === PillViewModel.ToneResting ? 11 : 12
                font.weight: Font.DemiBold
                color: root.viewModel.trailingTone === PillViewModel.ToneMint ? Theme.mint
                     : root.viewModel.trailingTone === PillViewModel.ToneAmber ? Theme.amber
                     : root.viewModel.trailingTone === PillViewModel.ToneResting ? Qt.rgba(1, 1, 1, 0.85)
                     : Qt.rgba(1, 1, 1, 0.9)
            }
        }

        // The expanded panel.
        Column {
            id: panel
            x: 9 + 22
            y: root.viewModel.bandHeight + 8
            width: root.viewModel.expandedWidth - 18 - 44
            spacing: 10
            visible: opacity > 0
            opacity: root.expanded ? 1 : 0
            // Fades in after the pill started opening, out quickly as it closes.
            Behavior on opacity {
                SequentialAnimation {
                    PauseAnimation { duration: root.expanded ? 70 : 0 }
                    NumberAnimation {
                        duration: root.expanded ? 140 : 60
                        easing.type: root.expanded ? Easing.OutQuad : Easing.InQuad
                    }
                }
            }

            Item {
                width: parent.width
                height: Math.max(headline.implicitHeight, headerBytes.implicitHeight)
                Text {
                    id: headline
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.right: headerBytes.left
                    anchors.baseline: headerBytes.text ? headerBytes.baseline : undefined
                    text: root.viewModel.headline
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Text {
                    id: headerBytes
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    text: root.viewModel.headerBytes
                    color: Theme.mint
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.viewModel.restingLine
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
            }
            Column {
                width: parent.width
                spacing: 3
                visible: root.viewModel.recentCount > 0
                Repeater {
                    model: root.viewModel.entries
                    delegate: Row {
                        id: entryRow
                        required property int index
                        required property int kind
                        required property string text
                        required property date date
                        visible: index < root.viewModel.recentCount
                        width: parent ? parent.width : 0
                        spacing: 6
                        Symbol {
                            width: 12
                            name: root.viewModel.entrySymbol(entryRow.kind)
                            size: 9
                            color: Qt.rgba(1, 1, 1, 0.45)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: entryRow.width - 12 - time.implicitWidth - 16
                            text: entryRow.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 11
                        }
                        Text {
                            id: time
                            textFormat: Text.PlainText
                            text: root.viewModel.entryTime(entryRow.date)
                            color: Qt.rgba(1, 1, 1, 0.35)
                            font.pixelSize: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
            ProgressBar {
                width: parent.width
                visible: root.working
                from: 0
                to: 1
                value: root.viewModel.progressValue
                opacity: root.viewModel.progressOpacity
                palette.highlight: Theme.mint
                Accessible.name: root.viewModel.headline
            }
            Row {
                visible: !root.working
                width: parent.width
                spacing: 8
                Repeater {
                    id: buttons
                    model: root.viewModel.buttons
                    delegate: PillButton {
                        required property string title
                        required property bool primary
                        required property int act
                        visible: act !== PillViewModel.Dismiss
                        prominent: primary
                        text: title
                        onClicked: root.viewModel.trigger(act)
                    }
                }
            }
        }

        // The dismiss button, at the action row's right end.
        Button {
            id: dismiss
            visible: panel.visible && !root.working
            opacity: panel.opacity
            x: panel.x + panel.width - width
            y: panel.y + panel.height - height
            width: 30
            height: 30
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Dismiss"
            onClicked: root.viewModel.trigger(PillViewModel.Dismiss)
            contentItem: Symbol {
                name: "xmark"
                size: 11
                font.weight: Font.Bold
                color: "white"
            }
            background: Rectangle {
                radius: 15
                color: Qt.rgba(1, 1, 1, 0.12)
                FocusRing { corner: 15 }
            }
        }
    }
}
