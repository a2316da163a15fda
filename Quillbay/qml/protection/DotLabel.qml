import QtQuick
import Quillbay 1.0

// One reason under a finding: a small dot, then the sentence.
Row {
    id: dotLabel
    property string text: ""
    property real textWidth: 200

    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        textFormat: Text.PlainText
        y: sentence.baselineOffset - baselineOffset - 2
        text: "●"
        color: sentence.color
        font.pixelSize: 4
    }
    Text {
        id: sentence
        textFormat: Text.PlainText
        width: dotLabel.textWidth - 11
        text: dotLabel.text
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
}
