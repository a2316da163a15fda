import QtQuick
import Quillbay 1.0

// The overview's note that some folders are skipped without Full Disk Access. Linux has no
// such gate, so it only shows under "--no-fda"; "Grant once" has no settings pane to open
// and changes nothing.
Surface {
    id: banner
    corner: 22
    tint: Theme.accent
    implicitWidth: line.implicitWidth + 32
    implicitHeight: line.implicitHeight + 12

    Row {
        id: line
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, banner.width - 32)
        spacing: 12

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "lock.shield"
            size: 15
            color: Theme.amber
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, line.width - grant.width - 2 * line.spacing - 15)
            text: "Some folders are skipped until Quillbay has Full Disk Access — no pop-ups mid-scan."
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        QuietButton {
            id: grant
            anchors.verticalCenter: parent.verticalCenter
            text: "Grant once"
            font.pixelSize: 12
            implicitHeight: 28
            leftPadding: 12
            rightPadding: 12
            activeFocusOnTab: true
            FocusRing { corner: 14 }
        }
    }
}
