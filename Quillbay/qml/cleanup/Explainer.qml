import QtQuick
import Quillbay 1.0

// A small titled statement: a caption with its symbol over the text, wrapping as needed.
Column {
    id: explainer
    property string symbol: ""
    property string title: ""
    property string text: ""
    property color tint: Theme.alpha(Theme.paper, 0.6)

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + text

    Row {
        spacing: 4
        Symbol {
            name: explainer.symbol
            size: Theme.textSize("caption") + 1
            color: explainer.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: explainer.title
            color: explainer.tint
            font.pixelSize: Theme.textSize("caption")
            font.weight: Font.DemiBold
        }
    }
    Text {
        textFormat: Text.PlainText
        width: explainer.width
        text: explainer.text
        color: Theme.paper
        font.pixelSize: Theme.textSize("callout")
        wrapMode: Text.Wrap
    }
}
