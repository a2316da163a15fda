import QtQuick
import Quillbay 1.0

// The keyboard focus ring in the theme's style: an accent outline just outside the shape of
// the control it sits in, shown while that control has the keyboard focus. `corner` is the
// control's own corner radius.
Rectangle {
    property real corner: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -2
    radius: corner + 2
    color: "transparent"
    border.width: 2
    border.color: Theme.alpha(Theme.accent, 0.85)
    visible: parent !== null && parent.activeFocus
    Accessible.ignored: true
}
