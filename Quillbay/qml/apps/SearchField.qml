import QtQuick
import Quillbay 1.0

// A borderless search field on a surface: the magnifying glass, then the text.
Item {
    id: field
    property string placeholder: ""
    property alias text: input.text
    // The keys go to the field.
    readonly property bool editing: input.activeFocus

    implicitWidth: 14 + 16 + 8 + 160 + 14
    implicitHeight: 36
    Accessible.role: Accessible.EditableText
    Accessible.name: field.placeholder

    Surface {
        anchors.fill: parent
        corner: 18
        highlighted: false
        tint: Theme.accent
    }
    FocusRing {
        corner: 18
        visible: input.activeFocus
    }
    Symbol {
        id: glass
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 14
        color: Theme.alpha(Theme.paper, 0.6)
    }
    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: glass.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 160
        clip: true
        color: Theme.paper
        selectionColor: Theme.alpha(Theme.accent, 0.5)
        font.pixelSize: Theme.textSize("body")
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: field.placeholder

        Text {
            textFormat: Text.PlainText
            anchors.fill: parent
            visible: input.text === ""
            text: field.placeholder
            color: Theme.alpha(Theme.paper, 0.4)
            font: input.font
            verticalAlignment: Text.AlignVCenter
        }
    }
}
