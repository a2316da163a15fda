import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The space page: where the home folder's space went, as a map, the largest files and the
// duplicates; before the first measurement an invitation, during it its progress.
Item {
    id: page
    objectName: "spaceView"
    // The page this view shows (RootView and its tests ask).
    readonly property string page: "space"

    SpaceViewModel {
        id: vm
        onRevealRequested: path => Views.reveal(path)
    }

    EmptyState {
        anchors.fill: parent
        visible: vm.face === SpaceViewModel.Empty
        symbol: "square.grid.3x3.square"
        title: "See where your space went"
        message: "Measures every folder in your home in parallel."
        actionTitle: "Measure"
        action: () => vm.rescan()
    }

    Column {
        anchors.centerIn: parent
        visible: vm.face === SpaceViewModel.Measuring
        spacing: 14
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: vm.face === SpaceViewModel.Measuring
            width: 48
            height: 48
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: vm.phaseLabel
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
        }
    }

    Item {
        id: result
        anchors.fill: parent
        anchors.margins: 28
        visible: vm.face === SpaceViewModel.Result

        PageHeader {
            id: header
            width: parent.width
            title: "Space"
            subtitle: vm.summary
            Row {
                spacing: 10
                SegmentedControl {
                    objectName: "spaceTabPicker"
                    width: 320
                    height: 34
                    anchors.verticalCenter: parent.verticalCenter
                    look: SegmentedControl.Glass
                    label: "View"
                    segments: vm.tabs
                    current: vm.tab
                    onPicked: title => vm.tab = title
                }
                QuietButton {
                    id: rescanButton
                    objectName: "rescanButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Rescan"
                    symbol: "arrow.clockwise"
                    enabled: !vm.measuring
                    opacity: enabled ? 1 : 0.45
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Rescan"
                    onClicked: vm.rescan()
                    Keys.onReturnPressed: vm.rescan()
                    Keys.onEnterPressed: vm.rescan()
                    FocusRing {
                        anchors.fill: parent
                        corner: height / 2
                        visible: rescanButton.activeFocus
                    }
                }
            }
        }

        Loader {
            id: tabContent
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: vm.face === SpaceViewModel.Result
            sourceComponent: vm.tabShown === SpaceViewModel.Files ? filesTab
                             : vm.tabShown === SpaceViewModel.Duplicates ? dupsTab : mapTab
        }
    }

    Component {
        id: mapTab
        SpaceMap {
            space: vm
        }
    }
    Component {
        id: filesTab
        LargeFilesList {}
    }
    Component {
        id: dupsTab
        DuplicatesList {}
    }
}
