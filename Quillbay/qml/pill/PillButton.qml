import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// A button of the pill's action row: a capsule, mint with black text when prominent, else
// white 0.14 with white text.
T.Button {
    id: control
    property bool prominent: false

    font.pixelSize: 12
    font.weight: Font.DemiBold
    leftPadding: 14
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 30
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.prominent ? "black" : "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: control.prominent ? Theme.mint : Qt.rgba(1, 1, 1, control.pressed ? 0.2 : 0.14)
        FocusRing { corner: parent.radius }
    }
}
