import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The whole-disk page: every used byte named, the ledger strip, then what lives inside the
// system, virtual machine and container disks, and device backups.
Item {
    id: page
    objectName: "diskView"
    // The page this view shows (RootView and its tests ask).
    readonly property string page: "disk"
    // Whether the snapshot-removal confirmation shows.
    property bool confirmSnapshots: false

    DiskViewModel {
        id: disk
        model: App
    }

    function act(action: string) {
        if (action === "removeSnapshots") page.confirmSnapshots = true
    }

    ScrollingPage {
        id: scroller
        anchors.fill: parent
        spacing: 24
        boundsBehavior: Flickable.DragAndOvershootBounds

        PageHeader {
            width: parent.width
            title: "Whole disk"
            subtitle: disk.subtitle
            QuietButton {
                id: refreshButton
                objectName: "refreshButton"
                text: "Refresh"
                symbol: "arrow.clockwise"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Refresh"
                onClicked: disk.refresh()
                Keys.onReturnPressed: disk.refresh()
                Keys.onEnterPressed: disk.refresh()
                FocusRing {
                    anchors.fill: parent
                    corner: height / 2
                    visible: refreshButton.activeFocus
                }
            }
        }

        // The ledger's strip with its forecast, without the details link (this is the
        // details), while a ledger exists.
        LedgerStrip {
            id: ledgerStrip
            objectName: "ledgerStrip"
            width: parent.width
            visible: disk.hasLedger
        }

        Row {
            visible: !disk.hasInsights
            spacing: 10
            BusyIndicator {
                width: 20
                height: 20
                running: parent.visible
                onRunningChanged: if (running) disk.loadInsights()
                Component.onCompleted: if (running) disk.loadInsights()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Reading the disk…"
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("body")
            }
        }

        Column {
            width: parent.width
            visible: disk.hasInsights
            spacing: 24

            DiskSection {
                title: disk.systemTitle
                rows: disk.systemRows
                onActionRequested: action => page.act(action)
            }
            DiskSection {
                title: disk.vmTitle
                rows: disk.vmRows
                note: disk.vmNote
            }
            DiskSection {
                title: disk.backupsTitle
                rows: disk.backupRows
                note: disk.backupsNote
            }
        }
    }

    SnapshotAlert {
        id: snapshotAlert
        anchors.centerIn: parent
        title: disk.alertTitle
        message: disk.alertMessage
        visible: page.confirmSnapshots
        onRemove: disk.removeSnapshots()
        onClosed: page.confirmSnapshots = false
    }
}
