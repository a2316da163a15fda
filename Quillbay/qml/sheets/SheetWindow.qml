import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillbay 1.0

// A window-modal sheet over `host`, at the host's top centre. Sheets not built yet show
// their title and a Close button.
Window {
    id: sheet
    property var host: null
    // Sheets that draw their own content turn off the title and Close button.
    property bool placeholder: true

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

    onClosing: dismissed()

    Text {
        objectName: "sheetTitle"
        visible: sheet.placeholder
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        text: sheet.title
        color: Theme.paper
        font.pixelSize: 26
        font.weight: Font.Light
    }

    Button {
        objectName: "closeButton"
        visible: sheet.placeholder
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        text: "Close"
        onClicked: sheet.close()
    }
}
