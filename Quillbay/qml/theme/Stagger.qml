import QtQuick
import Quillbay 1.0

// Lets `target` fade and rise into place once, after min(index, 10) × step seconds; with
// reduced motion a plain 0.2 s fade, all rows together. Place it inside the row:
//     Stagger { target: parent; index: model.index; step: 0.04 }
Item {
    id: stagger
    property Item target: parent
    property int index: 0
    property real step: 0.04
    property bool reduceMotion: Accessibility.reduceMotion
    property real progress: 0
    readonly property bool shown: progress >= 1

    readonly property var look: Motion.staggerLook(progress, reduceMotion)
    readonly property var spring: Motion.spring(0.55, 0.86)

    width: 0
    height: 0
    visible: false

    Translate { id: shift; y: stagger.look.offsetY }
    Binding { target: stagger.target; property: "opacity"; value: stagger.look.opacity; when: stagger.target !== null }

    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: Motion.staggerDelay(stagger.index, stagger.step, stagger.reduceMotion) * 1000 }
        NumberAnimation {
            target: stagger
            property: "progress"
            to: 1
            duration: stagger.reduceMotion ? 200 : stagger.spring.duration
            easing.type: stagger.reduceMotion ? Easing.OutQuad : Easing.OutCubic
        }
    }

    // Untyped, so that qmllint does not take the list property for read-only.
    function setTransform(item, list) { item.transform = list }
    Component.onCompleted: {
        if (target) setTransform(target, [shift])
        entrance.start()
    }
}
