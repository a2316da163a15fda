import QtQuick
import Quillbay 1.0

// A list row's trailing figure: the size (or memory) over its caption, both right-aligned.
// An empty caption leaves no line unless `keepsCaptionLine`.
Column {
    id: figure
    property string text: ""
    property string caption: ""
    property color color: Theme.paper
    property color captionColor: Theme.alpha(Theme.paper, 0.6)
    property int pixelSize: 17
    property bool keepsCaptionLine: false

    spacing: 2
    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        text: figure.text
        color: figure.color
        font.pixelSize: figure.pixelSize
        font.weight: Font.Light
    }
    Text {
        textFormat: Text.PlainText
        visible: figure.keepsCaptionLine || figure.caption.length > 0
        anchors.right: parent.right
        text: figure.caption
        color: figure.captionColor
        font.pixelSize: Theme.textSize("caption")
    }
}
