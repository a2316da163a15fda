import QtQuick
import Quillbay 1.0

// A fox on a circular track. Only a running fox shows the track: it circles once every
// 6 s with a glowing trail, or stands at `progress` (0 … 1) when there is one.
Item {
    id: root

    property string mood: "idle"
    property var progress  // undefined: no measure of progress
    property real radius: 100
    property alias frozenTime: track.frozenTime
    // The views bind App.pill.idleStill || App.pill.windowOccluded here: the fox and its
    // trail both rest then, running or not.
    property bool paused: false
    property alias reduceMotion: fox.reduceMotion

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius
    Accessible.ignored: true

    FoxOrbitItem {
        id: track
        anchors.centerIn: parent
        width: 2 * root.radius
        height: 2 * root.radius
        mood: root.mood
        radius: root.radius
        paused: root.paused
        progress: root.progress === undefined || root.progress === null ? -1 : root.progress
    }

    FoxMascot {
        id: fox
        mood: root.mood
        size: 84
        paused: root.paused
        frozenTime: track.frozenTime
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        // Lifted above the centre, then turned about it: the feet point at the centre.
        transform: [
            Translate { y: -track.foxLift },
            Rotation {
                origin.x: fox.width / 2
                origin.y: fox.height / 2
                angle: track.foxRotation
            }
        ]
    }
}
