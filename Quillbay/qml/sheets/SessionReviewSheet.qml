import QtQuick

SheetWindow {
    property var chosen: null
    property var ticked: []

    title: "Session review"

    // Forgets the choices of an earlier showing.
    function reset() {
        chosen = null
        ticked = []
    }
}
