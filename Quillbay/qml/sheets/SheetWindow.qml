import QtQuick
import QtQuick.Window
import Quillbay 1.0

// A window-modal sheet over `host`, at the host's top centre; the sheet draws its own
// content and buttons.
Window {
    id: sheet
    property var host: null
    // False while the sheet must stay (a clean runs): closing is refused.
    property bool closable: true

    // The sheet was closed by its own button or by the window manager.
    signal dismissed()

    // Qt.Sheet exists only on macOS, and OR-ed with Qt.Dialog it would make a drawer.
    flags: Qt.Dialog
    modality: Qt.WindowModal
    transientParent: host
    width: 560
    height: 360
    x: host ? host.x + Math.round((host.width - width) / 2) : 0
    // Below the host's menu bar, where its content starts.
    y: host ? host.y + (host.menuBar ? host.menuBar.height : 0) : 0
    color: Theme.ink

    // Above its host and taking the keys, also where no window manager keeps it so.
    onVisibleChanged: if (visible) { raise(); requestActivate() }

    onClosing: function(close) {
        if (!sheet.closable) {
            close.accepted = false
            return
        }
        sheet.dismissed()
    }
}
