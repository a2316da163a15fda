import QtQuick
import QtQuick.Controls

// A tooltip that shows its text as it is, for names and command lines from outside: the
// style's own tooltip reads text that looks like markup as markup.
ToolTip {
    id: tip
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
