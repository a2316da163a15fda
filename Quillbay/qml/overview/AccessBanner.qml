import QtQuick
import Quillbay 1.0

// The overview's note that some folders are skipped without Full Disk Access. Linux has no
// such gate, so it only shows under "--no-fda"; "Grant once" has no settings pane to open
// and changes nothing. The text wraps when the banner is narrow.
Surface {
    id: banner
    corner: 22
    tint: Theme.accent
    implicitWidth: 16 + symbol.implicitWidth + 12 + note.implicitWidth + 12 + grant.implicitWidth + 16
    implicitHeight: Math.max(note.height, grant.height) + 12

    Symbol {
        id: symbol
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "lock.shield"
        size: 15
        color: Theme.amber
    }
    Text {
        id: note
        x: symbol.x + symbol.implicitWidth + 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, banner.width - x - 12 - grant.implicitWidth - 16)
        text: "Some folders are skipped until Quillbay has Full Disk Access — no pop-ups mid-scan."
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
    QuietButton {
        id: grant
        objectName: "grantOnceButton"
        x: note.x + note.width + 12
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
