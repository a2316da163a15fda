import QtQuick
import QtQuick.Controls
import Quillbay 1.0
import "theme"

// One section row of the sidebar: icon tile, title and live badge. The selected row's pill
// belongs to the sidebar, so that one shape glides between rows.
Item {
    id: item
    property string section: ""
    property bool selected: false
    property var action: null
    property bool hover: mouseArea.containsMouse

    readonly property var badge: {
        var all = App.badges
        for (var i = 0; i < all.length; ++i) {
            if (all[i].section === section) return all[i]
        }
        return { "kind": "none", "text": "" }
    }
    readonly property bool isWorking: badge.kind === "spinner"
    readonly property color secondary: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.6)

    function desaturated(colour, amount) {
        return Qt.hsla(colour.hslHue, colour.hslSaturation * amount, colour.hslLightness, colour.a)
    }

    height: 50

    Rectangle {
        objectName: "hoverBackground"
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.035)
        opacity: item.hover && !item.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    IconTile {
        id: tile
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 28
        symbol: Views.sectionSymbol(item.section)
        colors: {
            var pair = Views.sectionTint(item.section)
            if (item.selected) return pair
            return pair.map(function(c) { return item.desaturated(c, 0.75) })
        }
        opacity: item.selected ? 1 : 0.85
    }

    Text {
        objectName: "title"
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: badgeSlot.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: Views.sectionTitle(item.section)
        color: item.selected ? Theme.paper : item.secondary
        font.pixelSize: 15
        font.weight: item.selected ? Font.DemiBold : Font.Normal
    }

    Item {
        id: badgeSlot
        objectName: "badge"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: badgeLoader.item ? badgeLoader.item.implicitWidth : 0
        height: badgeLoader.item ? badgeLoader.item.implicitHeight : 0

        Loader {
            id: badgeLoader
            anchors.fill: parent
            sourceComponent: {
                switch (item.badge.kind) {
                case "spinner": return spinner
                case "size": return sizeBadge
                case "growth": return growthBadge
                case "count": return countBadge
                }
                return null
            }
        }
    }

    Component {
        id: spinner
        BusyIndicator {
            objectName: "spinner"
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
            running: true
        }
    }
    Component {
        id: sizeBadge
        Text {
            text: item.badge.text
            color: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.35)
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
    Component {
        id: growthBadge
        Text {
            text: item.badge.text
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
                anchors.centerIn: parent
                text: item.badge.text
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
        onClicked: if (item.action) item.action()
    }
}
