import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The largest-files tab: the app-managed switch and one row per shown file, each with
// Show in Files and, for a file the user owns, a Trash button and context menu item.
Item {
    id: list
    objectName: "largeFilesList"

    LargeFilesViewModel {
        id: files
    }

    Switch {
        id: hideSwitch
        objectName: "hideAppManagedSwitch"
        text: "Hide files managed by apps (inside hidden folders such as ~/.local)"
        checked: files.hideAppManaged
        onToggled: files.hideAppManaged = checked
        activeFocusOnTab: true
        Accessible.role: Accessible.CheckBox
        Accessible.name: text
        palette.windowText: Theme.paper
        font.pixelSize: 12
        FocusRing {
            anchors.fill: parent
            corner: 8
            visible: hideSwitch.activeFocus
        }
    }

    Surface {
        anchors.top: hideSwitch.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        corner: 20
        tint: Theme.mint

        ListView {
            id: rows
            objectName: "largeFileRows"
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            model: files.files
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Largest files"
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Keys.onDeletePressed: files.moveToTrashAt(currentIndex)

            delegate: LargeFileRow {
                width: rows.width
                current: ListView.isCurrentItem && rows.activeFocus
                onTrashRequested: path => files.moveToTrash(path)
            }
        }
    }
}
