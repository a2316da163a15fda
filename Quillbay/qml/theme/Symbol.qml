import QtQuick
import Quillbay 1.0

// A system symbol by name, drawn as a glyph of the bundled icon font.
Text {
    textFormat: Text.PlainText
    property string name: ""
    property real size: 14

    width: size
    height: size
    text: Symbols.glyph(name)
    font.family: Symbols.family
    font.pixelSize: size
    color: Theme.paper
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
