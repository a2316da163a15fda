import QtQuick
import Quillbay 1.0

// The tabs of one section's pages on a glass capsule; one pill slides to the current page.
Item {
    id: tabs
    property string section: ""
    readonly property var pages: App.pagesOf(section)
    readonly property Item currentTab: repeater.count > 0 ? repeater.itemAt(pages.indexOf(App.navigation.section)) : null

    // The pill glides only once the tabs are laid out, not into its first place.
    property bool settled: false

    implicitWidth: row.width + 6
    implicitHeight: row.height + 6

    Glass {
        anchors.fill: parent
        radius: height / 2
        tint: null
        interactive: false
    }

    Rectangle {
        id: pill
        objectName: "tabPill"
        visible: tabs.currentTab !== null
        x: 3 + (tabs.currentTab ? tabs.currentTab.x : 0)
        y: 3
        width: tabs.currentTab ? tabs.currentTab.width : 0
        height: 30
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Behavior on x { enabled: tabs.settled; NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        Behavior on width { enabled: tabs.settled; NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
    }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        onPositioningComplete: tabs.settled = true

        Repeater {
            id: repeater
            model: tabs.pages
            Item {
                id: tab
                readonly property string page: modelData
                readonly property bool selected: page === App.navigation.section
                objectName: "tab-" + page
                // As wide as the semibold title, so selecting a tab moves no other tab.
                width: Math.ceil(Math.max(label.implicitWidth, semibold.advanceWidth)) + 28
                height: 30

                // Keyboard: Tab reaches the tab, Left and Right move between tabs, Return or
                // Space opens its page.
                function activate() {
                    App.navigation.section = tab.page
                }
                function step(forward) {
                    var all = tab.parent.children
                    var at = 0
                    while (at < all.length && all[at] !== tab) ++at
                    for (var i = forward ? at + 1 : at - 1; i >= 0 && i < all.length; i += forward ? 1 : -1) {
                        if (all[i].activeFocusOnTab && all[i].visible) return all[i].forceActiveFocus(Qt.TabFocusReason)
                    }
                }
                activeFocusOnTab: true
                Keys.onLeftPressed: step(false)
                Keys.onRightPressed: step(true)
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()
                Keys.onSpacePressed: activate()
                Accessible.role: Accessible.PageTab
                Accessible.name: label.text
                Accessible.selected: tab.selected
                Accessible.onPressAction: activate()

                FocusRing {
                    corner: 15
                }

                TextMetrics {
                    id: semibold
                    text: label.text
                    font.family: label.font.family
                    font.pixelSize: label.font.pixelSize
                    font.weight: Font.DemiBold
                }

                Text {
                    id: label
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: App.pageTitle(parent.page)
                    color: parent.selected ? Theme.paper
                                           : Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.6)
                    font.pixelSize: 13
                    font.weight: parent.selected ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: parent.activate()
                }
            }
        }
    }
}
