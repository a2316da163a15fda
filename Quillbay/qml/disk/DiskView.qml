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
            subtitle: "Every used byte, named — including the system's own data"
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
            visible: disk.face === DiskViewModel.Reading
            spacing: 10
            BusyIndicator {
                width: 20
                height: 20
                running: parent.visible
                onRunningChanged: if (running) disk.loadInsights()
                Component.onCompleted: if (running) disk.loadInsights()
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Reading the disk…"
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("body")
            }
        }

        Column {
            width: parent.width
            visible: disk.face === DiskViewModel.Insights
            spacing: 24

            DiskSection {
                title: "Inside the system and System Data"
                rows: disk.systemRows
                onActionRequested: action => page.act(action)
            }
            DiskSection {
                title: "Virtual machines & containers"
                rows: disk.vmRows
                note: disk.vmNote
            }
            DiskSection {
                visible: disk.showsBackups
                title: "iPhone & iPad backups"
                rows: disk.backupRows
                note: disk.backupsNote
            }
        }
    }

    SnapshotAlert {
        id: snapshotAlert
        anchors.centerIn: parent
        title: "Remove Time Machine local snapshots?"
        message: "They hold recently deleted files so Time Machine can back them up later. Your backups on the backup disk are not affected. macOS may ask for your password once. macOS update snapshots are never touched."
        visible: page.confirmSnapshots
        onRemove: disk.removeSnapshots()
        onClosed: page.confirmSnapshots = false
    }
}
