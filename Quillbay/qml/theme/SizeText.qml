import QtQuick
import Quillbay 1.0

// A byte count as a large number with a small unit on the same baseline; the digits roll
// when the shown count changes (a reading that leaves the digits as they were, as the free
// space's minute readings mostly do, starts no animation and draws nothing).
Item {
    id: sizeText
    property double bytes: 0
    property real size: 20
    property string prefix: ""
    property color color: Theme.paper
    property int weight: Font.Normal

    readonly property var parts: Theme.sizeParts(bytes)
    readonly property var spring: Motion.spring(0.5, 0.85)
    property real roll: 0

    implicitWidth: number.implicitWidth + size * 0.1 + unit.implicitWidth
    implicitHeight: number.implicitHeight

    readonly property string shown: prefix + parts.number + " " + parts.unit

    // Only a change after creation rolls; the first value simply shows.
    property bool settled: false
    Component.onCompleted: settled = true
    onShownChanged: if (settled) rollAnimation.restart()

    NumberAnimation {
        id: rollAnimation
        target: sizeText
        property: "roll"
        from: 1
        to: 0
        duration: sizeText.spring.duration
        easing.type: sizeText.spring.type
        easing.overshoot: sizeText.spring.overshoot
    }

    Text {
        id: number
        textFormat: Text.PlainText
        objectName: "sizeNumber"
        text: sizeText.prefix + sizeText.parts.number
        color: sizeText.color
        font.pixelSize: sizeText.size
        font.weight: sizeText.weight
        font.letterSpacing: -0.015 * sizeText.size
        opacity: 1 - 0.6 * sizeText.roll
        transform: Translate { y: sizeText.roll * sizeText.size * 0.25 }
    }
    Text {
        id: unit
        textFormat: Text.PlainText
        objectName: "sizeUnit"
        anchors.left: number.right
        anchors.leftMargin: sizeText.size * 0.1
        anchors.baseline: number.baseline
        text: sizeText.parts.unit
        color: Theme.alpha(sizeText.color, sizeText.color.a * 0.6)
        font.pixelSize: Theme.sizeTextUnit(sizeText.size)
        font.weight: Font.Medium
        font.letterSpacing: 1
    }
}
