import QtQuick
import Quillbay 1.0

// A caption line of the settings form, wrapping, in the secondary style unless told.
Text {
    textFormat: Text.PlainText
    width: parent ? parent.width : implicitWidth
    color: Theme.alpha(Theme.paper, 0.6)
    font.pixelSize: Theme.textSize("caption")
    wrapMode: Text.WordWrap
    lineHeight: 1.1
}
