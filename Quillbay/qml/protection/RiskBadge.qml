import QtQuick
import Quillbay 1.0

// A finding's risk in spaced capitals on a faint capsule of its colour.
Item {
    id: badge
    property string text: ""
    property color color: Theme.paper

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(badge.color, 0.13)
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: badge.text
        color: badge.color
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1
    }
}
