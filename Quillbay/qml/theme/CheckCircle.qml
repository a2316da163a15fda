import QtQuick
import Quillbay 1.0

// The round tick control of a selectable row. selected: true, false, or null (partly).
// Pressing it plays the tick and then runs action(); the owner changes selected.
Item {
    id: check
    property var selected: false
    property color tint: Theme.accent
    property string label: ""
    property var action: null
    // Whatever plays the tick (the Sound singleton; tests pass a recorder).
    property var player: Sound

    readonly property bool partly: selected === null || selected === undefined
    readonly property bool filled: partly || selected === true
    readonly property string accessibleValue: partly ? "Partly selected"
                                              : selected ? "Selected" : "Not selected"
    readonly property var spring: Motion.spring(0.25, 0.7)

    implicitWidth: 44
    implicitHeight: 44
    width: 44
    height: 44

    Accessible.role: Accessible.CheckBox
    Accessible.name: label.length > 0 ? label : "Select"
    Accessible.description: accessibleValue
    Accessible.checkable: true
    Accessible.checked: selected === true
    Accessible.onPressAction: press()

    function press() {
        if (player) player.play("tick")
        if (action) action.call(null)
    }

    Rectangle {
        objectName: "ring"
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: "transparent"
        border.width: 1.2
        border.color: check.filled ? "transparent" : Theme.alpha("white", 0.28)
    }
    Rectangle {
        objectName: "disc"
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: check.tint
        opacity: check.filled ? 1 : 0
        scale: check.filled ? 1 : 0.6
        Behavior on opacity { NumberAnimation { duration: check.spring.duration; easing.type: Easing.OutCubic } }
        Behavior on scale {
            NumberAnimation {
                duration: check.spring.duration
                easing.type: check.spring.type
                easing.overshoot: check.spring.overshoot
            }
        }
    }
    Symbol {
        objectName: "mark"
        anchors.centerIn: parent
        name: check.partly ? "minus" : "checkmark"
        size: 9
        color: Theme.ink
        font.weight: Font.Black
        opacity: check.filled ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: check.spring.duration } }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: check.press()
    }
}
