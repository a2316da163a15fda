import QtQuick
import Quillbay 1.0

// The softly lit background behind every page; fills all it is given. The item's own
// opacity is the composition's opacity.
Item {
    property real intensity: 1
    property real dawn: 0

    Accessible.ignored: true

    AtmosphereItem {
        objectName: "atmosphereItem"
        anchors.fill: parent
        intensity: parent.intensity
        dawn: parent.dawn
    }
}
