import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// An agent's cleanup plan held against a fresh scan: untick what to keep, then decline or
// hand the rest to the clean sheet. Escape declines once the plan is ready.
SheetWindow {
    id: sheet
    width: 820
    height: 600
    minimumWidth: 820
    maximumWidth: 820
    minimumHeight: 600
    maximumHeight: 600
    title: "An agent's cleanup plan"


    PlanReviewViewModel {
        id: vm
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible && !vm.loading
        onActivated: vm.decline()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Column {
        anchors.fill: parent

        Column {
            id: header
            x: 24
            topPadding: 24
            bottomPadding: 24
            width: parent.width - 48
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: "An agent's cleanup plan"
                color: Theme.paper
                font.pixelSize: Theme.textSize("title2")
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: "Your coding agent asked Quillbay what its work left behind. Nothing is removed unless you approve it here — untick anything you want to keep."
                wrapMode: Text.Wrap
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("body")
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Item {
            objectName: "loadingRow"
            visible: vm.loading
            width: parent.width
            height: 300
            Row {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    width: 20
                    height: 20
                    // A hidden sheet keeps its items visible: it spins only while shown.
                    running: parent.visible && sheet.visible
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    textFormat: Text.PlainText
                    text: vm.loadingText
                    color: Theme.alpha(Theme.paper, 0.6)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Flickable {
            objectName: "planBody"
            visible: !vm.loading
            width: parent.width
            height: sheet.height - header.height - 1 - footer.height
            contentHeight: sections.height + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: sections
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    objectName: "planTitle"
                    text: vm.sectionTitle
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                }
                Repeater {
                    model: vm.items
                    delegate: PlanItemRow {
                        width: sections.width
                        whySource: vm
                        onToggle: itemId => vm.toggle(itemId)
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "leftAloneTitle"
                    visible: leftAloneRepeater.count > 0
                    topPadding: 10
                    text: "LEFT ALONE"
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                }
                Repeater {
                    id: leftAloneRepeater
                    model: vm.leftAlone
                    delegate: LeftAloneRow {
                        width: sections.width
                    }
                }
            }
        }

        Item {
            id: footer
            objectName: "planFooter"
            visible: !vm.loading
            width: parent.width
            height: 84
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            SizeText {
                objectName: "planTotal"
                visible: vm.total > 0
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                bytes: vm.total
                size: 24
                weight: Font.Light
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                QuietButton {
                    objectName: "declineButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Decline"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: vm.decline()
                    FocusRing { corner: height / 2 }
                }
                ReviewTidyButton {
                    objectName: "reviewTidy"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: vm.approveEnabled
                    onClicked: vm.approve()
                }
            }
        }
    }
}
