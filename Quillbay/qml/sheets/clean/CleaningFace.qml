import QtQuick
import Quillbay 1.0

// The clean sheet while a clean runs: the fox running round its ring (standing at the
// progress when there is one), the percentage, and the clean's current step. No button.
Column {
    id: face
    required property CleanSheetViewModel sheet

    padding: 40
    spacing: 22
    width: 560

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240
        height: 240
        Rectangle {
            anchors.centerIn: parent
            width: 160
            height: 160
            radius: 80
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.paper, 0.07)
        }
        FoxOrbit {
            anchors.fill: parent
            mood: "running"
            radius: 80
            progress: face.sheet.hasProgress ? face.sheet.progress : undefined
        }
        Text {
            textFormat: Text.PlainText
            objectName: "percent"
            anchors.centerIn: parent
            text: face.sheet.percentText
            color: Theme.paper
            font.pixelSize: 30
            font.weight: Font.Light
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Quillbay"
        color: Theme.paper
        font.pixelSize: Theme.textSize("title2")
        font.weight: Font.DemiBold
    }
    Text {
        textFormat: Text.PlainText
        objectName: "cleanLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        text: face.sheet.label
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: Theme.textSize("body")
        maximumLineCount: 1
        elide: Text.ElideRight
        width: Math.min(implicitWidth, 560 - 80)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Behavior on text {
            SequentialAnimation {
                NumberAnimation { target: parent; property: "opacity"; to: 0; duration: 120 }
                PropertyAction {}
                NumberAnimation { target: parent; property: "opacity"; to: 1; duration: 180 }
            }
        }
    }
}
