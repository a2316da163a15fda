import QtQuick
import Quillbay 1.0

// The overview's note that some folders are skipped. Linux has no per-application gate on
// folders, so it only shows under "--no-fda", and it offers nothing to press: there is no
// place to grant access. The text wraps when the banner is narrow.
Surface {
    id: banner
    corner: 22
    tint: Theme.accent
    implicitWidth: 16 + symbol.implicitWidth + 12 + note.implicitWidth + 16
    implicitHeight: note.height + 12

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
        textFormat: Text.PlainText
        objectName: "accessBannerText"
        x: symbol.x + symbol.implicitWidth + 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, banner.width - x - 16)
        text: "Some private folders are skipped — Quillbay can't read them."
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
