import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// A small switch with its label before it.
T.Switch {
    id: control

    implicitWidth: implicitContentWidth + 8 + 30
    implicitHeight: 24
    padding: 0
    font.pixelSize: Theme.textSize("callout")
    activeFocusOnTab: true
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checked: control.checked

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: Theme.alpha(Theme.paper, 0.8)
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Rectangle {
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 18
        radius: 9
        color: control.checked ? Theme.accent : Theme.alpha("white", 0.14)
        border.width: 0.5
        border.color: Theme.alpha("white", 0.25)
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: "white"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
        FocusRing {
            corner: 9
            visible: control.activeFocus
        }
    }
}
