import QtQuick
import Quillbay 1.0

// One installed application: its icon, name, size and, when known, when it was last used
// (in the caution colour after 90 days). The whole tile is one button.
Item {
    id: tile
    required property string path
    required property string name
    required property string size
    required property string lastUsed
    required property bool stale

    signal activated()

    implicitHeight: Math.max(72, texts.implicitHeight + 24)
    activeFocusOnTab: true
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()
    Accessible.role: Accessible.Button
    Accessible.name: tile.name
    Accessible.description: tile.size
    Accessible.onPressAction: activated()

    Surface {
        id: surface
        anchors.fill: parent
        corner: 18
        highlighted: false
        tint: Theme.accent
    }
    FocusRing {
        corner: 18
    }

    Image {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        sourceSize.width: 88
        sourceSize.height: 88
        source: "image://appicon/" + encodeURIComponent(tile.path)
        fillMode: Image.PreserveAspectCrop
        smooth: true
        Accessible.ignored: true
    }

    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            textFormat: Text.PlainText
            objectName: "name"
            width: parent.width
            text: tile.name
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            textFormat: Text.PlainText
            objectName: "size"
            text: tile.size
            color: Theme.paper
            font.pixelSize: Theme.textSize("callout")
        }
        Text {
            textFormat: Text.PlainText
            objectName: "lastUsed"
            visible: tile.lastUsed !== ""
            text: tile.lastUsed
            color: tile.stale ? Theme.caution : Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            tile.forceActiveFocus(Qt.MouseFocusReason)
            tile.activated()
        }
    }
}
