import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// Project builds: build-output folders the project scan found, ticked when stale, handed to
// the clean sheet from the bar at the bottom.
Item {
    id: page
    objectName: "projectsPage"
    property string page: "projects"

    ProjectsViewModel {
        id: vm
    }

    Column {
        objectName: "projectsScanning"
        visible: vm.face === ProjectsViewModel.Scanning
        anchors.centerIn: parent
        spacing: 14
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Text {
            textFormat: Text.PlainText
            width: Math.min(implicitWidth, 480)
            anchors.horizontalCenter: parent.horizontalCenter
            text: vm.scanLabel
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: Theme.alpha(Theme.paper, 0.6)
        }
    }

    EmptyState {
        objectName: "projectsEmptyState"
        anchors.fill: parent
        visible: vm.face === ProjectsViewModel.PrivacyWall || vm.face === ProjectsViewModel.Empty
        symbol: vm.emptySymbol
        title: vm.emptyTitle
        message: vm.emptyMessage
        actionTitle: vm.face === ProjectsViewModel.Empty ? vm.emptyAction : ""
        action: function () { vm.emptyActionTriggered() }
    }

    ScrollingPage {
        id: scroller
        anchors.fill: parent
        visible: vm.face === ProjectsViewModel.List
        maxWidth: 1000
        bottomRoom: 108
        spacing: 18

        PageHeader {
            width: parent.width
            title: "Project builds"
            subtitle: vm.subtitle
            // Level with the title: the subtitle runs long under it.
            Item {
                width: controls.width
                height: controls.height + 26
                Row {
                    id: controls
                    spacing: 10
                    SegmentedControl {
                        objectName: "sortPicker"
                        width: 280
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Sort"
                        segments: vm.sorts
                        current: vm.sort
                        onPicked: segment => vm.sort = segment
                    }
                    RootsMenu {
                        anchors.verticalCenter: parent.verticalCenter
                        viewModel: vm
                    }
                    QuietButton {
                        objectName: "rescanButton"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Rescan"
                        symbol: "arrow.clockwise"
                        enabled: !vm.scanRunning
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Keys.onReturnPressed: clicked()
                        onClicked: vm.rescan()
                        FocusRing { corner: height / 2 }
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            Repeater {
                objectName: "artifactRows"
                model: vm.artifacts
                delegate: ArtifactRow {
                    width: scroller.column.width
                    onToggle: path => vm.toggle(path)
                }
            }
        }
    }

    // The bar: what is ticked, "Select stale" and "Review & tidy".
    Item {
        objectName: "projectsBar"
        visible: vm.face === ProjectsViewModel.List
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16
        height: bar.implicitHeight + 28

        BarGlass {
            anchors.fill: parent
            radius: 26
            backdrop: scroller
        }
        Row {
            id: bar
            anchors.fill: parent
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 16
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                SizeText {
                    bytes: vm.selectedBytes
                    size: 26
                    weight: Font.Light
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "selectedText"
                    text: vm.selectedText
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                }
            }
            Item {
                width: bar.width - parent.children[0].width - stale.width - review.width - 3 * 16
                height: 1
            }
            QuietButton {
                id: stale
                objectName: "selectStale"
                anchors.verticalCenter: parent.verticalCenter
                text: "Select stale"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                onClicked: vm.selectStale()
                FocusRing { corner: height / 2 }
            }
            ReviewTidyButton {
                id: review
                objectName: "reviewTidy"
                anchors.verticalCenter: parent.verticalCenter
                enabled: vm.reviewEnabled
                onClicked: vm.review()
            }
        }
    }
}
