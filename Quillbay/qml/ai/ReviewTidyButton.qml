import QtQuick
import Quillbay 1.0

// "Review & tidy" with the wind symbol, mint, handing the chosen items to the clean sheet.
GlowButton {
    id: button
    text: "Review & tidy"
    tint: Theme.mint
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Row {
        spacing: 8
        Symbol {
            name: "wind"
            size: 16
            color: Theme.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            font: button.font
            color: Theme.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    FocusRing {
        corner: button.height / 2
    }
}
