import QtQuick
import Quillbay 1.0

// "What happened": what can still be put back from the Trash, the activity log and one card
// per clean with what was estimated against what the disk got back; only the empty state
// while all three are empty.
Item {
    id: historyPage
    objectName: "historyPage"
    readonly property string page: "history"

    HistoryViewModel {
        id: view
    }

    Component.onCompleted: view.appeared()

    EmptyState {
        objectName: "historyEmpty"
        anchors.fill: parent
        visible: view.face === HistoryViewModel.Empty
        symbol: "clock.arrow.circlepath"
        title: "No cleanups yet"
        message: "Every cleanup is logged with what was estimated and what your disk actually got back."
    }

    ScrollingPage {
        id: scroller
        objectName: "historyScroll"
        anchors.fill: parent
        visible: view.face === HistoryViewModel.Entries
        maxWidth: 900
        spacing: 18
        clip: false

        PageHeader {
            width: parent.width
            title: "What happened"
            subtitle: view.subtitle
        }

        // The Trash block.
        Item {
            objectName: "trashBlock"
            visible: view.showTrash
            width: parent.width
            height: trashColumn.height + 36

            Surface {
                anchors.fill: parent
                corner: 20
                highlighted: false
                tint: Theme.accent
            }
            Column {
                id: trashColumn
                x: 18
                y: 18
                width: parent.width - 36

                Item {
                    width: parent.width
                    height: Math.max(trashEyebrow.implicitHeight, trashTotal.implicitHeight) + 10
                    Eyebrow {
                        id: trashEyebrow
                        text: "In the Trash — put back"
                    }
                    Text {
                        id: trashTotal
                        textFormat: Text.PlainText
                        objectName: "trashTotal"
                        anchors.right: parent.right
                        anchors.baseline: trashEyebrow.baseline
                        text: view.trashHeader
                        color: Theme.alpha(Theme.paper, 0.4)
                        font.pixelSize: Theme.textSize("caption")
                    }
                }
                // A row put back leaves with the dissolve; the rows below close up alike.
                ListView {
                    objectName: "trashRows"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    model: view.trashRows
                    remove: Transition {
                        NumberAnimation {
                            property: "leave"
                            to: 0
                            duration: Accessibility.reduceMotion ? 0 : 400
                            easing.type: Easing.InOutQuad
                        }
                    }
                    displaced: Transition {
                        NumberAnimation {
                            property: "y"
                            duration: Accessibility.reduceMotion ? 0 : 400
                            easing.type: Easing.InOutQuad
                        }
                    }
                    delegate: Column {
                        id: trashEntry
                        required property string recordId
                        required property string label
                        required property string folder
                        required property string size
                        required property string date
                        property real leave: 1
                        width: trashColumn.width
                        Dissolve { t: trashEntry.leave }

                        TrashRow {
                            width: parent.width
                            recordId: trashEntry.recordId
                            label: trashEntry.label
                            folder: trashEntry.folder
                            size: trashEntry.size
                            date: trashEntry.date
                            onPutBack: id => view.putBack(id)
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.alpha("white", 0.2)
                            opacity: 0.4
                        }
                    }
                }
            }
        }

        // The activity block.
        Item {
            objectName: "activityBlock"
            visible: view.showActivity
            width: parent.width
            height: activityColumn.height + 36

            Surface {
                anchors.fill: parent
                corner: 20
                highlighted: false
                tint: Theme.accent
            }
            Column {
                id: activityColumn
                x: 18
                y: 18
                width: parent.width - 36

                Eyebrow {
                    text: "Activity"
                    bottomPadding: 10
                }
                Repeater {
                    model: view.activityRows
                    delegate: Column {
                        id: activityEntry
                        required property string symbol
                        required property bool warning
                        required property string text
                        required property string date
                        width: activityColumn.width

                        ActivityRow {
                            width: parent.width
                            symbol: activityEntry.symbol
                            warning: activityEntry.warning
                            text: activityEntry.text
                            date: activityEntry.date
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.alpha("white", 0.2)
                            opacity: 0.4
                        }
                    }
                }
            }
        }

        Repeater {
            model: view.reports
            delegate: ReportCard {
                width: scroller.column.width
            }
        }
    }
}
