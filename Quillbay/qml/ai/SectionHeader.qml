import QtQuick
import Quillbay 1.0

// A section's eyebrow title and its caption, indented 4 points.
Column {
    property string title: ""
    property string caption: ""
    leftPadding: 4
    spacing: 3
    Eyebrow {
        text: parent.title
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width - 4
        text: parent.caption
        wrapMode: Text.Wrap
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: Theme.textSize("callout")
    }
}
