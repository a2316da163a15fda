import QtQuick
import Quillbay 1.0

// A page's title with its accent stroke and subtitle, and room on the right for controls.
Item {
    id: header
    property string title: ""
    property string subtitle: ""
    default property alias trailing: trailingRow.data

    implicitWidth: titles.implicitWidth + trailingRow.implicitWidth + 8
    implicitHeight: stacked ? titles.implicitHeight + 10 + trailingRow.implicitHeight + 6
                            : Math.max(titles.implicitHeight, trailingRow.implicitHeight) + 6

    // In a window narrower than the page was drawn for, the controls move under the title
    // when they would cover it, and the subtitle wraps in the room they leave.
    readonly property bool stacked: width > 0 && trailingRow.implicitWidth > 0
                                    && titleText.implicitWidth + trailingRow.implicitWidth + 8 > width
    readonly property real titlesRoom: width <= 0 ? 1e6
                                     : stacked ? width
                                     : Math.max(0, width - trailingRow.implicitWidth
                                                   - (trailingRow.implicitWidth > 0 ? 8 : 0))

    Column {
        id: titles
        x: 0
        y: header.stacked ? 0 : header.height - 6 - height
        spacing: 6

        Text {
            id: titleText
            textFormat: Text.PlainText
            objectName: "pageTitle"
            width: Math.min(implicitWidth, header.titlesRoom)
            wrapMode: Text.Wrap
            text: header.title
            color: Theme.paper
            font.pixelSize: 36
            font.weight: Font.Light
            font.letterSpacing: -0.5
        }
        Item {
            width: 56
            height: 4
            GradientShape {
                width: 56
                height: 2
                radius: -1
                stops: [Theme.accent, Theme.alpha(Theme.sky, 0.6), "transparent"]
                start: Qt.point(0, 0.5)
                end: Qt.point(1, 0.5)
            }
        }
        Text {
            textFormat: Text.PlainText
            width: Math.min(implicitWidth, header.titlesRoom)
            wrapMode: Text.Wrap
            text: header.subtitle
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
        }
    }
    Row {
        id: trailingRow
        x: header.width - width
        y: header.height - 6 - height
    }
}
