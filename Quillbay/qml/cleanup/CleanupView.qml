import QtQuick
import Quillbay 1.0

// Leftovers & caches: what the leftovers scan found, by category and filtered by safety,
// each finding a row that opens into its explanation and items; the tidy bar below while
// there are findings. The page keeps nothing: it writes only the model's filter and calls
// only the leftovers scan.
Item {
    id: page
    objectName: "cleanupPage"
    readonly property string page: "cleanup"

    CleanupViewModel { id: view }

    // First run: nothing found and nothing running.
    EmptyState {
        objectName: "cleanupEmpty"
        anchors.fill: parent
        anchors.bottomMargin: 80
        visible: view.face === CleanupViewModel.FirstRun
        symbol: "sparkles"
        title: "Find what's safe to clear"
        message: view.firstRunMessage
        actionTitle: "Scan"
        action: function() { view.scan() }
    }

    // The first scan, before anything was found.
    Column {
        objectName: "cleanupProgress"
        anchors.centerIn: parent
        visible: view.face === CleanupViewModel.Progress
        spacing: 18
        ProportionBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 280
            height: 4
            fraction: view.progressValue
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.progressLabel
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
        }
    }

    ScrollingPage {
        id: scroller
        objectName: "cleanupList"
        anchors.fill: parent
        anchors.bottomMargin: tidyBar.visible ? tidyBar.height : 0
        visible: view.face === CleanupViewModel.List
        maxWidth: 1000
        bottomRoom: 108
        spacing: 0

        PageHeader {
            width: parent.width
            title: "Leftovers & caches"
            subtitle: view.subtitle

            Row {
                spacing: 10
                SegmentedControl {
                    objectName: "cleanupFilter"
                    width: 240
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    look: SegmentedControl.Bare
                    focusEachSegment: true
                    label: "Show"
                    segments: ["All", "Safe", "Check first"]
                    values: ["", "safe", "review"]
                    current: App.navigation.cleanupFilter
                    onPicked: value => view.chooseFilter(values.indexOf(value))
                }
                QuietButton {
                    objectName: "rescan"
                    text: "Rescan"
                    symbol: "arrow.clockwise"
                    enabled: !view.scanning
                    opacity: enabled ? 1 : 0.45
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: view.scan()
                    FocusRing { corner: height / 2 }
                }
            }
        }

        // A finding that goes (cleaned, filtered out) leaves with the dissolve; the rows
        // below close up alike.
        ListView {
            objectName: "cleanupRows"
            width: parent.width
            height: contentHeight
            interactive: false
            model: view.rows
            remove: Transition {
                NumberAnimation {
                    property: "leave"
                    to: 0
                    duration: Accessibility.reduceMotion ? 0 : 350
                    easing.type: Easing.InOutQuad
                }
            }
            displaced: Transition {
                NumberAnimation {
                    property: "y"
                    duration: Accessibility.reduceMotion ? 0 : 350
                    easing.type: Easing.InOutQuad
                }
            }
            delegate: Item {
                id: line
                required property int kind
                required property string title
                required property string findingId
                required property string symbol
                required property string reason
                required property int gap
                required property int index
                property real leave: 1
                width: scroller.column.width
                height: gap + content.height
                Dissolve { t: line.leave }

                Loader {
                    id: content
                    y: line.gap
                    width: parent.width
                    sourceComponent: line.kind === CleanupViewModel.Finding ? findingLine
                                   : line.kind === CleanupViewModel.NotMeasured ? notMeasuredLine
                                   : captionLine
                }

                Component {
                    id: captionLine
                    Item {
                        // A caption sits 10 above its rows, the "Not measured" block 6.
                        implicitHeight: line.kind === CleanupViewModel.Section ? caption.implicitHeight
                                                                               : blockTitle.implicitHeight
                        Eyebrow {
                            id: caption
                            visible: line.kind === CleanupViewModel.Section
                            x: 4
                            text: line.title
                        }
                        Text {
                            id: blockTitle
                            textFormat: Text.PlainText
                            visible: line.kind === CleanupViewModel.NotMeasuredTitle
                            text: line.title
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: Theme.textSize("headline")
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Component {
                    id: findingLine
                    FindingRow {
                        findingId: line.findingId
                        Stagger { index: line.index; step: 0.03 }
                    }
                }
                Component {
                    id: notMeasuredLine
                    Row {
                        spacing: 6
                        Symbol {
                            width: 22
                            name: line.symbol
                            size: Theme.textSize("callout") + 1
                            color: Theme.alpha(Theme.paper, 0.6)
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: line.title
                            color: Theme.paper
                            font.pixelSize: Theme.textSize("callout")
                            font.weight: Font.Medium
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: line.reason
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: Theme.textSize("callout")
                        }
                    }
                }
            }
        }
    }

    TidyBar {
        id: tidyBar
        objectName: "tidyBar"
        backdrop: scroller
        visible: view.hasFindings
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
