import QtQuick
import Quillbay 1.0

// One line of the activity log: the kind's symbol (amber for warnings), the text and when.
Item {
    id: row
    required property string symbol
    required property bool warning
    required property string text
    required property string date

    implicitHeight: Math.max(line.implicitHeight, when.implicitHeight) + 14
    Accessible.role: Accessible.StaticText
    Accessible.name: row.text + ", " + row.date

    Symbol {
        id: mark
        y: 7 + line.baselineOffset - baselineOffset
        width: 18
        name: row.symbol
        size: 13
        color: row.warning ? Theme.amber : Theme.accent
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        id: line
        textFormat: Text.PlainText
        objectName: "text"
        x: mark.width + 12
        y: 7
        width: when.x - x - 8
        text: row.text
        color: Theme.paper
        font.pixelSize: Theme.textSize("callout")
        wrapMode: Text.Wrap
    }
    Text {
        id: when
        textFormat: Text.PlainText
        anchors.right: parent.right
        y: 7 + line.baselineOffset - baselineOffset
        text: row.date
        color: Theme.alpha(Theme.paper, 0.4)
        font.pixelSize: Theme.textSize("caption")
    }
}
