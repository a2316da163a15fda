import QtQuick
import QtQuick.Layouts
import Quillbay 1.0

// One item line of an expanded finding: its tick, name and detail, age, size, the "Why is
// this here?" slot (AI & agents only) and "Show in Files" (its own empty slot without a
// location).
Item {
    id: row
    property string itemId: ""
    property string label: ""
    property string detail: ""
    property string age: ""
    property string size: ""
    property string path: ""
    property bool ticked: false
    property bool tickEnabled: true
    property color tint: Theme.accent
    property string whyRecipe: ""

    signal toggled()

    implicitHeight: Math.max(44, names.implicitHeight + 12)

    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: 4

        CheckCircle {
            objectName: "itemCheck"
            selected: row.ticked
            tint: row.tint
            label: row.label
            enabled: row.tickEnabled
            opacity: enabled ? 1 : 0.45
            action: function() { row.toggled() }
            activeFocusOnTab: enabled
            Keys.onSpacePressed: press()
            Keys.onReturnPressed: press()
            Keys.onEnterPressed: press()
            FocusRing { corner: 22 }
        }
        Column {
            id: names
            Layout.fillWidth: true
            spacing: 1
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.label
                color: Theme.paper
                font.pixelSize: Theme.textSize("body")
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                visible: row.detail.length > 0
                text: row.detail
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("caption")
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: row.age.length > 0
            text: row.age
            color: Theme.alpha(Theme.paper, 0.4)
            font.pixelSize: Theme.textSize("caption")
        }
        Text {
            textFormat: Text.PlainText
            Layout.minimumWidth: 80
            text: row.size
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
            horizontalAlignment: Text.AlignRight
        }
        WhyButton {
            visible: row.whyRecipe.length > 0
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            recipe: row.whyRecipe
            itemId: row.itemId
            path: row.path
        }
        Item {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            visible: row.path.length === 0
        }
        RevealButton {
            visible: row.path.length > 0
            path: row.path
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
        }
    }
}
