import QtQuick
import Quillbay 1.0

// A section of the whole-disk page: its caption, then its rows (each entering through
// Stagger when it has an index), or its note when there are none.
Column {
    id: section
    property string title: ""
    property RecordListModel rows: null
    property string note: ""
    signal actionRequested(string action)

    width: parent ? parent.width : 600
    spacing: 10

    Eyebrow {
        leftPadding: 4
        topPadding: 4
        text: section.title
    }
    Repeater {
        model: section.rows
        delegate: InsightRow {
            id: insight
            required property int staggerIndex
            width: section.width
            onActionRequested: action => section.actionRequested(action)
            Stagger {
                target: insight.staggerIndex >= 0 ? insight : null
                index: Math.max(insight.staggerIndex, 0)
                step: 0.07
            }
        }
    }
    Surface {
        visible: section.note.length > 0
        width: section.width
        height: noteText.implicitHeight + 32
        corner: 18
        tint: Theme.mint
        Text {
            id: noteText
            textFormat: Text.PlainText
            objectName: "sectionNote"
            anchors.fill: parent
            anchors.margins: 16
            text: section.note
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
            wrapMode: Text.WordWrap
        }
    }
}
