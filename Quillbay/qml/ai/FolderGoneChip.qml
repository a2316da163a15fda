import QtQuick
import Quillbay 1.0

// "FOLDER GONE" beside a project whose folder no longer exists.
Rectangle {
    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: Theme.alpha(Theme.mint, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "FOLDER GONE"
        color: Theme.mint
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 1
    }
}
