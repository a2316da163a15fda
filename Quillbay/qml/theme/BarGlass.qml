import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// The glass of a bar floating over a scrolling list: a soft shadow, then what lies behind
// the bar (`backdrop`, the list) blurred on the window's dark ground, then the glass. Rows
// under the bar never show sharp, so its text stays readable. The blurred copy is drawn
// again only when the list changes (a scroll, a tick): a still page draws nothing. Without
// a backdrop, or with reduced transparency, a near-opaque dark fill takes the blur's place.
Item {
    id: pane
    property Item backdrop: null
    property real radius: 26
    readonly property bool blurred: backdrop !== null && !Accessibility.reduceTransparency

    // Where the bar lies in the backdrop's coordinates, again whenever either is laid out.
    readonly property rect area: {
        if (!backdrop) return Qt.rect(0, 0, 0, 0)
        void (x + y + width + height + backdrop.width + backdrop.height
              + (parent ? parent.x + parent.y + parent.width + parent.height : 0))
        return mapToItem(backdrop, 0, 0, width, height)
    }

    GE.RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: -12
        glowRadius: 28
        spread: 0
        cornerRadius: pane.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.28)
    }
    Rectangle {
        anchors.fill: parent
        visible: !pane.blurred
        radius: pane.radius
        color: Theme.alpha(Theme.ink, 0.88)
    }
    Item {
        id: behind
        anchors.fill: parent
        visible: false
        Rectangle {
            anchors.fill: parent
            color: Theme.ink
        }
        ShaderEffectSource {
            anchors.fill: parent
            sourceItem: pane.blurred ? pane.backdrop : null
            sourceRect: pane.area
            live: true
        }
    }
    GE.FastBlur {
        id: blur
        anchors.fill: parent
        visible: false
        source: behind
        radius: 48
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        visible: false
        radius: pane.radius
    }
    GE.OpacityMask {
        objectName: "barBlur"
        anchors.fill: parent
        visible: pane.blurred
        source: blur
        maskSource: shape
    }
    Glass {
        anchors.fill: parent
        radius: pane.radius
    }
}
