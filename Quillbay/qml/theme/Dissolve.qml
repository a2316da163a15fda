import QtQuick
import Quillbay 1.0

// A leaving row's look on `target` at t (0 dissolved, 1 normal): fade, shrink and lift.
// Use t 0 as the state an item is inserted or removed in and 1 as its rest.
Item {
    id: dissolve
    property Item target: parent
    property real t: 1

    readonly property var look: Motion.dissolveLook(t)

    width: 0
    height: 0
    visible: false

    Translate { id: lift; y: dissolve.look.offsetY }
    Binding { target: dissolve.target; property: "opacity"; value: dissolve.look.opacity; when: dissolve.target !== null }
    Binding { target: dissolve.target; property: "scale"; value: dissolve.look.scale; when: dissolve.target !== null }

    // Untyped, so that qmllint does not take the list property for read-only.
    function setTransform(item, list) { item.transform = list }
    Component.onCompleted: if (target) setTransform(target, [lift])
}
