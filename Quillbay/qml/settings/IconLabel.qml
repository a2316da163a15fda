import QtQuick
import Quillbay 1.0

// A symbol before a wrapping sentence.
Item {
    id: iconLabel
    property string symbol: ""
    property string text: ""
    property color color: Theme.paper
    property real fontSize: Theme.textSize("callout")

    implicitWidth: parent ? parent.width : 300
    implicitHeight: Math.max(sentence.implicitHeight, glyph.height)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Symbol {
        id: glyph
        y: Math.max(0, (sentence.font.pixelSize * 1.3 - height) / 2)
        name: iconLabel.symbol
        size: iconLabel.fontSize + 3
        color: iconLabel.color
    }
    Text {
        id: sentence
        textFormat: Text.PlainText
        x: glyph.width + 8
        width: iconLabel.width - x
        text: iconLabel.text
        color: iconLabel.color
        font.pixelSize: iconLabel.fontSize
        wrapMode: Text.WordWrap
    }
}
