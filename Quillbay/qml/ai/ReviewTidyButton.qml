import QtQuick
import Quillbay 1.0

// "Review & tidy" with the wind symbol, mint, handing the chosen items to the clean sheet.
// The tidy bar's is a size smaller: its symbol, the gap after it and the font.
GlowButton {
    id: button
    property int symbolSize: 16
    property int gap: 8
    text: "Review & tidy"
    tint: Theme.mint
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Row {
        spacing: button.gap
        Symbol {
            name: "wind"
            size: button.symbolSize
            color: Theme.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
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
