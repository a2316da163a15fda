import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// Recent coding sessions: what each one left, with a decision and a reason per row; the
// chosen session's removable rows go to the clean sheet.
SheetWindow {
    id: sheet
    width: 960
    height: 640
    minimumWidth: 960
    maximumWidth: 960
    minimumHeight: 640
    maximumHeight: 640
    title: "Recent coding sessions"
    property alias chosen: vm.chosen
    property alias ticked: vm.ticked

    // Every showing starts from the focused session, or the first one.
    function reset() {
        vm.focusOnAppear()
    }


    SessionReviewViewModel {
        id: vm
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: vm.done()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Column {
        anchors.fill: parent

        Item {
            width: parent.width
            height: headerColumn.implicitHeight + 48
            Column {
                id: headerColumn
                x: 24
                y: 24
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: "Recent coding sessions"
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("title2")
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: "What each session left behind, tied to it by evidence — not by guesswork."
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("body")
                }
            }
            QuietButton {
                objectName: "doneButton"
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                onClicked: vm.done()
                FocusRing { corner: height / 2 }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Item {
            objectName: "noSessions"
            visible: !vm.hasReviews
            width: parent.width
            height: 300
            Column {
                anchors.centerIn: parent
                spacing: 8
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "checkmark.circle"
                    size: 36
                    color: Theme.alpha(Theme.paper, 0.35)
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No recent sessions to review"
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("title3")
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "When a coding agent finishes and leaves something behind, it shows up here."
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("callout")
                }
            }
        }

        Row {
            visible: vm.hasReviews
            width: parent.width
            height: sheet.height - headerColumn.implicitHeight - 49

            Flickable {
                objectName: "sessionList"
                width: 280
                height: parent.height
                contentHeight: cards.height + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: cards
                    x: 16
                    y: 16
                    width: 248
                    spacing: 8
                    Repeater {
                        model: vm.cards
                        delegate: SessionCard {
                            width: cards.width
                            onChosen: sessionId => vm.select(sessionId)
                        }
                    }
                }
            }
            Rectangle {
                width: 1
                height: parent.height
                color: Theme.hairline
            }
            Column {
                id: detail
                width: parent.width - 281
                height: parent.height

                Column {
                    id: sessionHeader
                    x: 20
                    topPadding: 20
                    bottomPadding: 20
                    width: detail.width - 40
                    spacing: 6
                    Row {
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            objectName: "sessionName"
                            text: vm.projectName
                            color: Theme.paper
                            font.pixelSize: Theme.textSize("title3")
                            font.weight: Font.DemiBold
                        }
                        StatusChip {
                            objectName: "sessionChip"
                            kind: vm.chipKind
                            override: vm.chipText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: vm.timeLine
                        color: Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: Theme.textSize("callout")
                    }
                    Row {
                        visible: vm.inferredNote.length > 0
                        width: parent.width
                        spacing: 5
                        Symbol {
                            name: "info.circle"
                            size: 11
                            color: Theme.alpha(Theme.paper, 0.35)
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width - 16
                            text: vm.inferredNote
                            wrapMode: Text.Wrap
                            color: Theme.alpha(Theme.paper, 0.35)
                            font.pixelSize: Theme.textSize("caption")
                        }
                    }
                }
                Flickable {
                    objectName: "sessionRows"
                    width: detail.width
                    height: detail.height - sessionHeader.height - footer.height - 1
                    contentHeight: rows.height + 20
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: rows
                        x: 20
                        width: detail.width - 40
                        spacing: 8
                        Repeater {
                            model: vm.rows
                            delegate: SessionRowView {
                                width: rows.width
                                whySource: vm
                                onToggle: rowId => vm.toggle(rowId)
                                onQuit: rowId => vm.quit(rowId)
                            }
                        }
                    }
                }
                Rectangle {
                    width: detail.width
                    height: 1
                    color: Theme.hairline
                }
                Item {
                    id: footer
                    width: detail.width
                    height: 84
                    Column {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        SizeText {
                            objectName: "sessionTotal"
                            bytes: vm.total
                            size: 24
                            weight: Font.Light
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "footerCaption"
                            text: vm.footerCaption
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: Theme.textSize("caption")
                        }
                    }
                    ReviewTidyButton {
                        objectName: "reviewTidy"
                        // Filled, yet sized to fit its label beside the total.
                        fill: true
                        width: implicitWidth
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: vm.tidyEnabled
                        onClicked: vm.tidy()
                    }
                }
            }
        }
    }
}
