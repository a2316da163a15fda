import QtQuick
import Quillbay 1.0

// The living fox: "asleep", "idle", "running" or "happy". Its frame is size × size while
// asleep and size × 0.8 · size otherwise; the drawing may reach beyond it.
Item {
    id: root

    property string mood: "asleep"
    property real size: 84
    // The views bind App.pill.idleStill || App.pill.windowOccluded here.
    property alias paused: fox.paused
    property alias reduceMotion: fox.reduceMotion
    property alias frozenTime: fox.frozenTime

    implicitWidth: size
    implicitHeight: fox.frameHeight
    Accessible.ignored: true

    FoxMascotItem {
        id: fox
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        mood: root.mood
        size: root.size
    }
}
