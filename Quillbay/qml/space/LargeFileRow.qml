import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One large file: icon, name and folder, age, size, Show in Files and (only for a file no
// application manages) the Trash button and the context menu's "Trash".
Item {
    id: row
    required property string path
    required property string name
    required property string folder
    required property string age
    required property string size
    required property bool trashable
    property bool current: false
    signal trashRequested(string path)

    objectName: "largeFileRow"
    implicitHeight: 52
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + size

    function trash() {
        if (row.trashable) row.trashRequested(row.path)
    }

    FileIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        path: row.path
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: ageText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.name
            color: Theme.paper
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.folder
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
            elide: Text.ElideMiddle
        }
    }
    Text {
        id: ageText
        textFormat: Text.PlainText
        anchors.right: sizeText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.age
        color: Theme.alpha(Theme.paper, 0.4)
        font.pixelSize: Theme.textSize("caption")
    }
    Text {
        id: sizeText
        textFormat: Text.PlainText
        anchors.right: reveal.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(84, implicitWidth)
        horizontalAlignment: Text.AlignRight
        text: row.size
        color: Theme.paper
        font.pixelSize: 15
        font.weight: Font.Light
    }
    RevealButton {
        id: reveal
        anchors.right: trashSlot.left
        anchors.verticalCenter: parent.verticalCenter
        path: row.path
    }
    Item {
        id: trashSlot
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        HoverTintButton {
            objectName: "trashButton"
            anchors.fill: parent
            visible: row.trashable
            symbol: "trash"
            help: "Move to Trash"
            restColor: Theme.alpha(Theme.danger, 0.8)
            hoverTint: Theme.danger
            onClicked: row.trash()
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: "Show in Files"
            onTriggered: Views.reveal(row.path)
        }
        MenuItem {
            text: "Trash"
            visible: row.trashable
            height: visible ? implicitHeight : 0
            onTriggered: row.trash()
        }
    }
    FocusRing {
        anchors.fill: parent
        corner: 10
        visible: row.current
    }
}
