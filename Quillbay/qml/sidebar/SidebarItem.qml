import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One section row of the sidebar: icon tile, title and live badge. The selected row's pill
// belongs to the sidebar, so that one shape glides between rows.
Item {
    id: row
    required property string section
    required property string title
    required property string symbol
    required property color tintTop
    required property color tintBottom
    required property int badgeKind
    required property string badgeText
    property bool selected: false
    property bool hover: mouseArea.containsMouse

    signal activated()

    readonly property bool isWorking: badgeKind === SidebarModel.Spinner
    readonly property color secondary: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.6)

    function desaturated(colour, amount) {
        return Qt.hsla(colour.hslHue, colour.hslSaturation * amount, colour.hslLightness, colour.a)
    }

    height: 50

    // Keyboard: Tab reaches the row, Up and Down move between rows, Return or Space opens it.
    function activate() {
        row.activated()
    }
    function step(forward) {
        var rows = row.parent.children
        var at = 0
        while (at < rows.length && rows[at] !== row) ++at
        for (var i = forward ? at + 1 : at - 1; i >= 0 && i < rows.length; i += forward ? 1 : -1) {
            if (rows[i].activeFocusOnTab && rows[i].visible) return rows[i].forceActiveFocus(Qt.TabFocusReason)
        }
    }
    activeFocusOnTab: true
    Keys.onUpPressed: step(false)
    Keys.onDownPressed: step(true)
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.badgeText
    Accessible.onPressAction: activate()

    FocusRing {
        corner: 14
    }

    Rectangle {
        objectName: "hoverBackground"
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.035)
        opacity: row.hover && !row.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    IconTile {
        id: tile
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 28
        symbol: row.symbol
        colors: {
            if (row.selected) return [row.tintTop, row.tintBottom]
            return [row.desaturated(row.tintTop, 0.75), row.desaturated(row.tintBottom, 0.75)]
        }
        opacity: row.selected ? 1 : 0.85
    }

    Text {
        textFormat: Text.PlainText
        objectName: "title"
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: badgeLoader.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: row.title
        color: row.selected ? Theme.paper : row.secondary
        font.pixelSize: 15
        font.weight: row.selected ? Font.DemiBold : Font.Normal
    }

    // Sized by its badge; empty without one.
    Loader {
        id: badgeLoader
        objectName: "badge"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: {
            switch (row.badgeKind) {
            case SidebarModel.Spinner: return spinner
            case SidebarModel.Size: return sizeBadge
            case SidebarModel.Growth: return growthBadge
            case SidebarModel.Count: return countBadge
            }
            return null
        }
    }

    Component {
        id: spinner
        BusyIndicator {
            objectName: "spinner"
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
            // Only while its window shows: a hidden window keeps its items visible.
            running: row.Window.window !== null && row.Window.window.visible
        }
    }
    Component {
        id: sizeBadge
        Text {
            textFormat: Text.PlainText
            text: row.badgeText
            color: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.35)
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
    Component {
        id: growthBadge
        Text {
            textFormat: Text.PlainText
            text: row.badgeText
            color: Qt.rgba(Theme.caution.r, Theme.caution.g, Theme.caution.b, 0.9)
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
    Component {
        id: countBadge
        Rectangle {
            implicitWidth: countText.implicitWidth + 12
            implicitHeight: countText.implicitHeight + 2
            radius: height / 2
            color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.18)
            Text {
                id: countText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: row.badgeText
                color: Theme.amber
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activate()
    }
}
