import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// A ring gauge of the startup volume's free space. volume: {total, free,
// availableForImportant} or null; progress: 0…1, or null while the amount is unknown.
Item {
    id: orb
    property var volume: null
    property var progress: null
    property bool working: false
    property real lineWidth: 6
    property bool showsCenter: false
    property bool showsFreeArc: true
    // Degrees the indeterminate arc has turned; follows the animation clock.
    property real orbit: 0

    readonly property real side: Math.min(width, height)
    readonly property var fractions: Theme.orbFractions(volume !== null && volume !== undefined,
                                                        volume ? volume.total : 0,
                                                        volume ? volume.free : 0,
                                                        volume ? volume.availableForImportant : 0)
    readonly property bool determinate: progress !== null && progress !== undefined
    readonly property bool circling: working && !determinate
    property real freeShown: fractions.free
    property real purgeableShown: fractions.purgeable
    readonly property var fractionSpring: Motion.spring(0.9, 1)
    readonly property var workingSpring: Motion.spring(0.5, 1)
    property real orbitStart: 0

    Behavior on freeShown { NumberAnimation { duration: orb.fractionSpring.duration; easing.type: orb.fractionSpring.type } }
    Behavior on purgeableShown { NumberAnimation { duration: orb.fractionSpring.duration; easing.type: orb.fractionSpring.type } }

    onCirclingChanged: {
        if (circling) {
            orbitStart = AnimationClock.seconds
            AnimationClock.hold()
        } else {
            AnimationClock.release()
        }
    }
    Component.onCompleted: if (circling) { orbitStart = AnimationClock.seconds; AnimationClock.hold() }
    Component.onDestruction: if (circling) AnimationClock.release()
    Binding {
        target: orb
        property: "orbit"
        value: ((AnimationClock.seconds - orb.orbitStart) % 2.4) / 2.4 * 360
        when: orb.circling
    }

    Accessible.ignored: true

    GradientShape {
        anchors.centerIn: parent
        width: orb.side * (0.9 + 0.32)
        height: width
        ellipse: true
        radial: true
        innerRadius: Math.max(orb.side * (0.45 - 0.16), 0)
        stops: [Theme.alpha(Theme.gradientStart, 0.1), Theme.alpha(Theme.gradientStart, 0)]
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.max(orb.side - 4.4 * orb.lineWidth, 0)
        height: width
        radius: width / 2
        color: Theme.alpha("white", 0.025)
    }
    GradientShape {
        anchors.centerIn: parent
        width: Math.max(orb.side - 4.4 * orb.lineWidth, 0)
        height: width
        ellipse: true
        filled: false
        lineWidth: 0.75
        stops: [Theme.alpha("white", 0.18), Theme.alpha("white", 0.02)]
    }
    ArcItem {
        objectName: "track"
        anchors.centerIn: parent
        width: orb.side + orb.lineWidth + 2
        height: width
        diameter: orb.side
        lineWidth: orb.lineWidth
        color: Theme.orbTrack
    }
    ArcItem {
        objectName: "purgeableArc"
        anchors.centerIn: parent
        visible: orb.showsFreeArc
        width: orb.side + orb.lineWidth + 2
        height: width
        diameter: orb.side
        from: 1 - orb.freeShown - orb.purgeableShown
        to: 1 - orb.freeShown
        lineWidth: orb.lineWidth
        color: Theme.orbFreeArc
    }
    ArcItem {
        objectName: "freeArc"
        anchors.centerIn: parent
        visible: orb.showsFreeArc
        width: orb.side + orb.lineWidth + 20
        height: width
        diameter: orb.side
        from: 1 - orb.freeShown
        to: 1
        lineWidth: orb.lineWidth
        roundCap: true
        color: Theme.gradientStart
        tailColor: Theme.gradientEnd
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: GE.Glow {
            radius: 8
            samples: 17
            color: Theme.alpha(Theme.gradientStart, 0.6)
        }
    }
    ArcItem {
        objectName: "progressRing"
        anchors.centerIn: parent
        width: orb.side + 3.4 * orb.lineWidth + 4
        height: width
        diameter: orb.side + 3.4 * orb.lineWidth
        opacity: orb.working ? 1 : 0
        visible: opacity > 0
        from: 0
        to: orb.determinate ? Math.max(orb.progress, 0.015) : 0.22
        turn: orb.determinate ? 0 : orb.orbit
        lineWidth: 1.6
        roundCap: true
        color: Theme.gradientStart
        tailColor: Theme.alpha(Theme.gradientStart, 0)
        Behavior on opacity { NumberAnimation { duration: orb.workingSpring.duration; easing.type: orb.workingSpring.type } }
    }
}
