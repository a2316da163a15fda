import QtQuick

SheetWindow {
    property var chosen: null
    property var ticked: []

    title: "Session review"

    // Each showing starts with no chosen row and nothing ticked.
    onVisibleChanged: {
        if (visible) {
            chosen = null
            ticked = []
        }
    }
}
