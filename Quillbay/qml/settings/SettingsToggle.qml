import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// A labelled switch of the settings form; the label leads, the switch trails.
T.Switch {
    id: control

    implicitWidth: parent ? parent.width : 300
    implicitHeight: Math.max(20, implicitContentHeight)
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }

    indicator: Rectangle {
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 18
        radius: 9
        color: control.checked ? Theme.mint : Theme.alpha("white", 0.16)
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: "white"
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        FocusRing { corner: 9 }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        rightPadding: 44
        text: control.text
        color: Theme.paper
        font.pixelSize: Theme.textSize("body")
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
    }
}
