import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The map tab: the breadcrumb of opened folders, the sunburst of the shown folder and the
// list of its children, largest first.
Item {
    id: map
    required property SpaceViewModel space

    objectName: "spaceMap"

    Row {
        id: breadcrumb
        objectName: "breadcrumb"
        width: parent.width
        height: 40
        spacing: 6

        QuietButton {
            id: homeButton
            objectName: "homeCrumb"
            anchors.verticalCenter: parent.verticalCenter
            text: "⌂  Home"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Home"
            onClicked: map.space.goHome()
            Keys.onReturnPressed: map.space.goHome()
            Keys.onEnterPressed: map.space.goHome()
            FocusRing {
                anchors.fill: parent
                corner: height / 2
                visible: homeButton.activeFocus
            }
        }
        Repeater {
            model: map.space.breadcrumb
            delegate: Row {
                id: crumb
                required property string modelData
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: 11
                    color: Theme.alpha(Theme.paper, 0.35)
                }
                QuietButton {
                    id: crumbButton
                    anchors.verticalCenter: parent.verticalCenter
                    text: crumb.modelData
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: crumb.modelData
                    onClicked: map.space.openBreadcrumb(crumb.index)
                    Keys.onReturnPressed: map.space.openBreadcrumb(crumb.index)
                    Keys.onEnterPressed: map.space.openBreadcrumb(crumb.index)
                    FocusRing {
                        anchors.fill: parent
                        corner: height / 2
                        visible: crumbButton.activeFocus
                    }
                }
            }
        }
    }
    SizeText {
        anchors.right: parent.right
        anchors.verticalCenter: breadcrumb.verticalCenter
        bytes: map.space.shownBytes
        size: 24
        weight: Font.Light
    }

    Item {
        id: mainRow
        anchors.top: breadcrumb.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Sunburst {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: childrenPanel.left
            anchors.rightMargin: 22
            space: map.space
        }

        Surface {
            id: childrenPanel
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 320
            corner: 20
            tint: Theme.mint

            ListView {
                id: childList
                objectName: "childrenList"
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                clip: true
                spacing: 2
                model: map.space.children
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: "Folders"
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                Keys.onReturnPressed: map.space.activateChild(currentIndex)
                Keys.onEnterPressed: map.space.activateChild(currentIndex)
                Keys.onSpacePressed: map.space.activateChild(currentIndex)

                delegate: SpaceChildRow {
                    width: childList.width
                    space: map.space
                    current: ListView.isCurrentItem && childList.activeFocus
                }
            }
        }
    }
}
