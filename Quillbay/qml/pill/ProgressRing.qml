import QtQuick
import QtQuick.Window
import Quillbay 1.0

// The working pill's ring: a faint full circle and, on top, the mint arc of the fraction
// from the top, clockwise; without a fraction a short arc turning once every 0.9 s.
Item {
    id: ring
    property var fraction: undefined
    readonly property bool known: fraction !== undefined && fraction !== null
    property real turn

    implicitWidth: 14
    implicitHeight: 14
    onFractionChanged: canvas.requestPaint()

    NumberAnimation on turn {
        // Only while it can be seen: a hidden window keeps its items visible.
        running: !ring.known && ring.visible && ring.Window.window !== null && ring.Window.window.visible
        from: 0
        to: 2 * Math.PI
        duration: 900
        loops: Animation.Infinite
    }
    onTurnChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            var r = (Math.min(width, height) - 2.5) / 2
            ctx.reset()
            ctx.lineWidth = 2.5
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.18)
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            var start = ring.known ? -Math.PI / 2 : ring.turn - Math.PI / 2
            var sweep = 2 * Math.PI * (ring.known ? ring.fraction : 0.28)
            ctx.lineCap = "round"
            ctx.strokeStyle = Theme.mint
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, start, start + sweep)
            ctx.stroke()
        }
    }
    Accessible.ignored: true
}
