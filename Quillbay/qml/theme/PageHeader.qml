import QtQuick
import Quillbay 1.0

// A page's title with its accent stroke and subtitle, and room on the right for controls.
Item {
    id: header
    property string title: ""
    property string subtitle: ""
    default property alias trailing: trailingRow.data

    implicitWidth: titles.implicitWidth + trailingRow.implicitWidth + 8
    implicitHeight: Math.max(titles.implicitHeight, trailingRow.implicitHeight) + 6

    // What the controls leave to the title and subtitle; in a narrow window they wrap there
    // rather than run under the controls.
    readonly property real titlesRoom: width > 0 ? Math.max(0, width - trailingRow.implicitWidth
                                                            - (trailingRow.implicitWidth > 0 ? 8 : 0))
                                                 : 1e6

    Column {
        id: titles
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        spacing: 6

        Text {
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
            width: Math.min(implicitWidth, header.titlesRoom)
            wrapMode: Text.Wrap
            text: header.subtitle
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
        }
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
    }
}
