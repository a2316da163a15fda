import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The first-run welcome card over the blurred window.
Item {
    id: welcome
    property bool hasAccess: true

    FrostPane {
        anchors.centerIn: parent
        width: 560
        height: 300
        radius: 30

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 60
            text: "Let's make some room."
            color: Theme.paper
            font.pixelSize: 34
            font.weight: Font.Light
            font.letterSpacing: -0.4
        }

        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 38
            text: "Not now"
            onClicked: App.navigation.showWelcome = false
        }
    }
}
