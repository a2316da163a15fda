import QtQuick
import Quillbay 1.0

// The growth page: which folders grew or shrank between two measurements of the home
// folder, and the free-space history once there are three samples.
Item {
    id: page
    objectName: "growthView"
    // The page this view shows (RootView and its tests ask).
    readonly property string page: "growth"

    GrowthViewModel {
        id: growth
    }

    ScrollingPage {
        id: scroller
        anchors.fill: parent
        maxWidth: 1000
        spacing: 22
        boundsBehavior: Flickable.DragAndOvershootBounds

        PageHeader {
            width: parent.width
            title: "What grew"
            subtitle: growth.subtitle
            QuietButton {
                id: measureButton
                objectName: "measureButton"
                text: growth.measureTitle
                symbol: growth.measuring ? "" : "arrow.clockwise"
                enabled: !growth.measuring
                opacity: enabled ? 1 : 0.45
                implicitHeight: 40
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: growth.measure()
                Keys.onReturnPressed: growth.measure()
                Keys.onEnterPressed: growth.measure()
                FocusRing {
                    anchors.fill: parent
                    corner: height / 2
                    visible: measureButton.activeFocus
                }
            }
        }

        // The free-space timeline, from three points on.
        FreeSpaceCard {
            id: freeSpaceCard
            objectName: "freeSpaceCard"
            width: parent.width
            visible: growth.showsFreeSpaceCard
        }

        Card {
            objectName: "growthIntroduction"
            visible: growth.face === GrowthViewModel.Introduction
            padding: 22
            Row {
                spacing: 10
                Symbol {
                    name: "lightbulb"
                    size: 15
                    color: Theme.alpha(Theme.paper, 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    width: scroller.column.width - 44 - 25
                    text: "Quillbay remembers folder sizes after each scan. From the second scan on, this page names the exact folders that grew — so a sudden 45 GB drop never stays a mystery."
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("body")
                    wrapMode: Text.WordWrap
                }
            }
        }

        GrowthList {
            objectName: "grewList"
            visible: growth.face === GrowthViewModel.Lists
            title: "Grew"
            rows: growth.grew
            tint: Theme.amber
        }
        GrowthList {
            objectName: "shrankList"
            visible: growth.face === GrowthViewModel.Lists && growth.showsShrank
            title: "Shrank"
            rows: growth.shrank
            tint: Theme.mint
        }
        Card {
            objectName: "noGrowthCard"
            visible: growth.face === GrowthViewModel.Lists && growth.showsNoGrowthCard
            padding: 22
            Row {
                spacing: 10
                Symbol {
                    name: "checkmark.circle"
                    size: 15
                    color: Theme.alpha(Theme.paper, 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    text: "No folder grew by more than 512 MB."
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("body")
                }
            }
        }
    }
}
