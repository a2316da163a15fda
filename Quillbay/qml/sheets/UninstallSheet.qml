import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// Uninstalling the chosen application: its header with the total of it and the ticked
// leftovers, the leftovers found in the Library, a warning when it runs, the reason of a
// failed move, Cancel and "Move to Trash". Closes by itself when everything moved; the move
// goes on in the model when the sheet is closed first.
SheetWindow {
    id: sheet
    title: view.title
    width: 560
    height: content.implicitHeight + 52

    readonly property color secondary: Theme.alpha(Theme.paper, 0.6)

    UninstallSheetViewModel {
        id: view
        onFinished: sheet.dismissed()
    }

    // Each showing starts afresh with the model's chosen application.
    onVisibleChanged: if (visible) view.start()

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.dismissed()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible && view.buttonEnabled
        onActivated: view.moveToTrash()
    }

    Atmosphere {
        anchors.fill: parent
        intensity: 0.8
        dawn: 0
    }

    Column {
        id: content
        x: 26
        y: 26
        width: parent.width - 52
        spacing: 16

        // Header.
        Item {
            width: parent.width
            height: Math.max(64, heading.implicitHeight)

            Image {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                height: 64
                sourceSize.width: 128
                sourceSize.height: 128
                source: view.appPath === "" ? "" : "image://appicon/" + encodeURIComponent(view.appPath)
                Accessible.ignored: true
            }
            Column {
                id: heading
                anchors.left: icon.right
                anchors.leftMargin: 14
                anchors.right: total.left
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "sheetHeading"
                    width: parent.width
                    text: view.title
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("title2")
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: view.identity
                    color: sheet.secondary
                    font.pixelSize: Theme.textSize("caption")
                    elide: Text.ElideMiddle
                }
                Text {
                    textFormat: Text.PlainText
                    visible: view.origin !== ""
                    text: view.origin
                    color: sheet.secondary
                    font.pixelSize: Theme.textSize("caption")
                }
            }
            SizeText {
                id: total
                objectName: "uninstallTotal"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                bytes: view.totalBytes
                size: 26
                weight: Font.Light
                Accessible.role: Accessible.StaticText
                Accessible.name: "Total " + view.totalText
            }
        }

        // Leftovers.
        Item {
            objectName: "leftoversLoading"
            visible: view.face === UninstallSheetViewModel.Loading
            width: parent.width
            height: 120
            Column {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    // A hidden sheet keeps its items visible: it spins only while shown.
                    running: view.face === UninstallSheetViewModel.Loading && sheet.visible
                    width: 32
                    height: 32
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "leftoversLoadingText"
                    text: "Looking for leftovers…"
                    color: sheet.secondary
                    font.pixelSize: Theme.textSize("callout")
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "noLeftovers"
            visible: view.face === UninstallSheetViewModel.NoLeftovers
            width: parent.width
            height: 60
            verticalAlignment: Text.AlignVCenter
            text: "No leftovers found in your home folder."
            color: sheet.secondary
            font.pixelSize: Theme.textSize("body")
        }
        Column {
            visible: view.face === UninstallSheetViewModel.List
            width: parent.width
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: "Leftovers"
                color: Theme.paper
                font.pixelSize: Theme.textSize("headline")
                font.weight: Font.DemiBold
            }
            ListView {
                id: leftoverList
                objectName: "leftoverList"
                width: parent.width
                height: Math.min(240, contentHeight)
                clip: true
                model: view.leftovers
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                Accessible.role: Accessible.List
                Accessible.name: "Leftovers"
                Keys.onSpacePressed: view.toggle(currentIndex)
                Keys.onReturnPressed: view.toggle(currentIndex)

                delegate: Item {
                    id: leftover
                    required property int index
                    required property string label
                    required property string detail
                    required property string size
                    required property bool picked
                    width: leftoverList.width
                    height: 46

                    FocusRing {
                        corner: 8
                        visible: leftoverList.activeFocus && leftoverList.currentIndex === leftover.index
                    }
                    CheckCircle {
                        id: tick
                        objectName: "leftoverTick"
                        anchors.verticalCenter: parent.verticalCenter
                        selected: leftover.picked
                        tint: Theme.accent
                        label: leftover.label
                        action: function() { view.toggle(leftover.index) }
                    }
                    Column {
                        anchors.left: tick.right
                        anchors.leftMargin: 4
                        anchors.right: leftoverSize.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: leftover.label
                            color: Theme.paper
                            font.pixelSize: Theme.textSize("body")
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: leftover.detail
                            color: sheet.secondary
                            font.pixelSize: Theme.textSize("caption")
                            elide: Text.ElideMiddle
                        }
                    }
                    Text {
                        id: leftoverSize
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: leftover.size
                        color: sheet.secondary
                        font.pixelSize: Theme.textSize("callout")
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.alpha("white", 0.08)
                    }
                }
            }
        }

        // A Flatpak application is uninstalled by flatpak, not moved.
        Text {
            textFormat: Text.PlainText
            objectName: "removalLine"
            visible: view.removalLine !== ""
            width: parent.width
            text: view.removalLine
            color: sheet.secondary
            font.pixelSize: Theme.textSize("callout")
            wrapMode: Text.Wrap
        }

        // Running warning.
        Row {
            objectName: "runningWarning"
            visible: view.runningWarning !== ""
            spacing: 6
            Symbol {
                name: "exclamationmark.triangle"
                size: 13
                color: Theme.caution
            }
            Text {
                textFormat: Text.PlainText
                text: view.runningWarning
                color: Theme.caution
                font.pixelSize: Theme.textSize("callout")
            }
        }

        // The reason a move left something behind.
        Text {
            textFormat: Text.PlainText
            objectName: "failureLine"
            visible: view.failureLine !== ""
            width: parent.width
            text: view.failureLine
            color: Theme.danger
            font.pixelSize: Theme.textSize("callout")
            wrapMode: Text.Wrap
        }

        Item {
            width: parent.width
            height: moveButton.height

            QuietButton {
                objectName: "cancelButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Cancel"
                Keys.onReturnPressed: clicked()
                Keys.onSpacePressed: clicked()
                onClicked: sheet.dismissed()
                FocusRing { corner: height / 2 }
            }
            GlowButton {
                id: moveButton
                objectName: "moveButton"
                anchors.right: parent.right
                tint: Theme.danger
                enabled: view.buttonEnabled
                text: view.buttonTitle
                font.pixelSize: Theme.textSize("headline")
                leftPadding: 10 + 12
                rightPadding: 10 + 12
                implicitHeight: 40
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: view.buttonTitle
                onClicked: view.moveToTrash()
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "trash"
                        size: 14
                        color: Theme.ink
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: moveButton.text
                        font: moveButton.font
                        color: Theme.ink
                    }
                }
                FocusRing { corner: height / 2 }
            }
        }
    }
}
