import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One child of the shown folder: its colour dot, name, clearable chip, size and bar. A
// click opens a folder with children; the context menu shows it in Files.
Item {
    id: row
    required property SpaceViewModel space
    required property string path
    required property string name
    required property string size
    required property real fraction
    required property color dotColor
    required property string chip
    required property bool hasChildren
    property bool current: false

    implicitHeight: Math.max(50, content.implicitHeight + 12)
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + size
    Accessible.onPressAction: activate()

    function activate() {
        if (row.hasChildren) row.space.open(row.path, true)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 10
        color: hover.hovered ? Theme.alpha("white", 0.05) : "transparent"
    }
    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Item {
            width: parent.width
            height: Math.max(nameText.implicitHeight, chipBox.height)
            Rectangle {
                id: dot
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: row.dotColor
            }
            Text {
                id: nameText
                textFormat: Text.PlainText
                anchors.left: dot.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - x - sizeText.implicitWidth - chevron.width - (chipBox.visible ? chipBox.width + 8 : 0) - 16)
                text: row.name
                color: Theme.paper
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            Rectangle {
                id: chipBox
                anchors.left: nameText.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: row.chip.length > 0
                width: chipText.implicitWidth + 12
                height: chipText.implicitHeight + 4
                radius: height / 2
                color: Theme.alpha(Theme.mint, 0.14)
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: row.chip
                    color: Theme.mint
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
            Text {
                id: sizeText
                textFormat: Text.PlainText
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.size
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: 12
            }
            Symbol {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 11
                color: Theme.alpha(Theme.paper, 0.35)
                opacity: row.hasChildren ? 1 : 0
            }
        }
        ProportionBar {
            width: parent.width
            fraction: row.fraction
            color: row.dotColor
        }
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.activate()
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
    }
    FocusRing {
        anchors.fill: parent
        corner: 10
        visible: row.current
    }
}
