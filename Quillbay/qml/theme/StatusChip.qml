import QtQuick
import Quillbay 1.0

// A tiny capital label in a tinted capsule. kind: "safe", "checkFirst", "keep", "stray", and
// the session review's "canGo" and "inProgress"; override (a text, possibly empty) replaces
// the kind's text; null or undefined keeps it.
Item {
    id: chip
    property string kind: "safe"
    property var override: null
    property bool increaseContrast: Accessibility.increaseContrast
    // The safety badge shares the look without the contrast changes.
    property bool followsContrast: true

    readonly property color chipColor: kind === "checkFirst" || kind === "inProgress" ? Theme.caution
                                       : kind === "keep" ? Theme.alpha(Theme.paper, 0.7)
                                       : Theme.accent
    readonly property string kindText: kind === "checkFirst" ? "CHECK FIRST"
                                       : kind === "keep" ? "KEEP"
                                       : kind === "stray" ? "LIKELY STRAY"
                                       : kind === "canGo" ? "CAN GO"
                                       : kind === "inProgress" ? "IN PROGRESS" : "SAFE"
    readonly property string shownText: override === null || override === undefined ? kindText
                                                                                     : override
    readonly property bool strong: followsContrast && increaseContrast

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(chip.chipColor, chip.chipColor.a * (chip.strong ? 0.24 : 0.12))
        border.width: 1
        border.color: chip.strong ? Theme.alpha(chip.chipColor, chip.chipColor.a * 0.7) : "transparent"
    }
    Text {
        id: label
        textFormat: Text.PlainText
        objectName: "chipText"
        anchors.centerIn: parent
        text: chip.shownText
        color: chip.chipColor
        font.pixelSize: 10  // whole pixels only: 9.5 rounds up
        font.bold: true
        font.letterSpacing: 1
    }
}
