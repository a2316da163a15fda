import QtQuick
import Quillbay 1.0

// "Grew" or "Shrank": the heading and one row per folder, its bar in the list's tint.
Column {
    id: list
    property string title: ""
    property RecordListModel rows: null
    property color tint: Theme.amber

    width: parent ? parent.width : 600
    spacing: 10

    Text {
        textFormat: Text.PlainText
        objectName: "growthListTitle"
        text: list.title
        color: Theme.paper
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Repeater {
        model: list.rows
        delegate: GrowthRow {
            width: list.width
            listTint: list.tint
        }
    }
}
