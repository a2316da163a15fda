import QtQuick
import Quillbay 1.0

// The tray item's panel: the disk at a glance (orb, fox, free space), up to four status
// rows, the five newest activity lines, the tidy and open buttons, and Settings… and Quit.
// 320 wide; its height follows its content.
Item {
    id: root
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40

    // Emitted when an action ran and the panel should close.
    signal finished()

    TrayViewModel {
        id: panel
        shown: root.Window.visibility !== Window.Hidden
        onDone: root.finished()
    }

    // Escape puts the panel away, as a click elsewhere does.
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: root.finished()
    }

    Atmosphere {
        anchors.fill: parent
        intensity: 0.9
        dawn: 0
    }

    // On a screen too small for the whole panel the window is shorter and the rows scroll.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
    }

    Column {
        id: column
        parent: scroller.contentItem
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        // The header: orb and fox, the free space and the total.
        Row {
            spacing: 18
            Item {
                width: 74
                height: 74
                StorageOrb {
                    anchors.fill: parent
                    volume: panel.hasVolume ? { total: panel.totalBytes, free: panel.freeBytes,
                                                availableForImportant: panel.importantBytes } : null
                    working: panel.busy
                    lineWidth: 3
                    showsCenter: true
                    showsFreeArc: false
                }
                FoxFace {
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    eyesClosed: panel.foxEyesClosed
                    happy: panel.foxHappy
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                visible: panel.hasVolume
                SizeText {
                    bytes: panel.freeBytes
                    size: 30
                    weight: Font.Light
                }
                Text {
                    textFormat: Text.PlainText
                    text: panel.totalLine
                    font.pixelSize: 12
                    color: Theme.alpha(Theme.paper, 0.6)
                }
            }
        }

        // The status rows.
        Column {
            width: parent.width
            spacing: 6
            visible: rows.count > 0
            Repeater {
                id: rows
                model: panel.rows
                delegate: Row {
                    required property string text
                    required property string symbol
                    required property bool amber
                    width: column.width
                    spacing: 8
                    Symbol {
                        name: parent.symbol
                        size: 13
                        color: parent.amber ? Theme.amber : Theme.mint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: column.width - 21
                        text: parent.text
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.paper
                    }
                }
            }
        }

        // The recent activity.
        Surface {
            width: parent.width
            height: activity.implicitHeight + 24
            visible: panel.activityCount > 0
            corner: 14
            tint: Theme.mint
            Column {
                id: activity
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 7
                Eyebrow { text: "Recent activity" }
                Repeater {
                    model: panel.entries
                    delegate: Row {
                        id: entry
                        required property int index
                        required property int kind
                        required property string text
                        required property date date
                        visible: index < panel.activityCount
                        width: activity.width
                        spacing: 8
                        Symbol {
                            width: 14
                            name: panel.entrySymbol(entry.kind)
                            size: 10
                            color: panel.entryIsWarning(entry.kind) ? Theme.amber : Theme.alpha(Theme.paper, 0.6)
                        }
                        Text {
                            id: line
                            textFormat: Text.PlainText
                            width: entry.width - 14 - time.implicitWidth - 20
                            text: entry.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: Theme.alpha(Theme.paper, 0.85)
                        }
                        Text {
                            id: time
                            textFormat: Text.PlainText
                            text: panel.entryTime(entry.date)
                            font.pixelSize: 10
                            color: Theme.alpha(Theme.paper, 0.4)
                        }
                    }
                }
            }
        }

        // The actions.
        Column {
            width: parent.width
            spacing: 8
            GlowButton {
                fill: true
                tint: Theme.mint
                text: panel.tidyTitle
                enabled: !panel.busy
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: panel.tidy()
                Keys.onReturnPressed: panel.tidy()
                FocusRing { corner: height / 2 }
            }
            QuietButton {
                fill: true
                text: "Open Quillbay"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: panel.openMainWindow()
                Keys.onReturnPressed: panel.openMainWindow()
                FocusRing { corner: height / 2 }
            }
        }

        // The footer.
        Item {
            width: parent.width
            height: settings.implicitHeight
            FooterLink {
                id: settings
                anchors.left: parent.left
                text: "Settings…"
                onActivated: panel.openSettings()
            }
            FooterLink {
                anchors.right: parent.right
                text: "Quit"
                onActivated: panel.quit()
            }
        }
    }

    component FooterLink: Text {
        id: link
        textFormat: Text.PlainText
        signal activated()
        font.pixelSize: 12
        color: Theme.alpha(Theme.paper, 0.6)
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: activated()
        Keys.onReturnPressed: activated()
        Keys.onSpacePressed: activated()
        TapHandler { onTapped: link.activated() }
        FocusRing { corner: 4 }
    }
}
