import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// A small push button of the settings form and its sheet; `prominent` fills it in mint.
T.Button {
    id: control
    property bool prominent: false
    property bool small: false

    implicitWidth: implicitContentWidth + (small ? 20 : 28)
    implicitHeight: small ? 20 : 24
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 6
        color: control.prominent ? (control.pressed ? Qt.darker(Theme.mint, 1.15) : Theme.mint)
                                 : Theme.alpha("white", control.pressed ? 0.16 : 0.09)
        border.width: 0.5
        border.color: Theme.alpha("white", 0.14)
        FocusRing { corner: 6 }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        color: control.prominent ? Theme.ink : Theme.paper
        font.pixelSize: control.small ? Theme.textSize("subheadline") : Theme.textSize("body")
        font.weight: control.prominent ? Font.DemiBold : Font.Normal
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
