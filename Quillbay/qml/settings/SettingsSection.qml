import QtQuick
import Quillbay 1.0

// One group of the settings form: its header above a rounded box that stacks the rows.
Column {
    id: section
    property string title: ""
    default property alias rows: box.data

    spacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Text {
        textFormat: Text.PlainText
        objectName: "sectionTitle"
        leftPadding: 10
        text: section.title
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: Theme.textSize("footnote")
        font.weight: Font.DemiBold
    }
    Item {
        width: section.width
        height: box.implicitHeight + 16
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.alpha("white", 0.045)
            border.width: 0.5
            border.color: Theme.alpha("white", 0.08)
        }
        Column {
            id: box
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 6
        }
    }
}
