import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The duplicates tab: the introduction with "Find duplicates", the search's progress, "No
// duplicates", or the summary with its buttons over one row per group (300 at most).
Item {
    id: list
    objectName: "duplicatesList"

    DuplicatesViewModel {
        id: dups
    }

    EmptyState {
        anchors.fill: parent
        visible: dups.face === DuplicatesViewModel.Introduction
        symbol: "doc.on.doc"
        title: "Find identical copies"
        message: "Compares Desktop, Documents, Downloads, Movies, Music and Pictures byte by byte. Clones that share disk space are labelled, so you're never promised space that won't come back."
        actionTitle: "Find duplicates"
        action: () => dups.findDuplicates()
    }
    EmptyState {
        anchors.fill: parent
        visible: dups.face === DuplicatesViewModel.None
        symbol: "doc.on.doc"
        title: "No duplicates"
        message: "Every file in your folders is one of a kind."
    }
    Column {
        anchors.centerIn: parent
        visible: dups.face === DuplicatesViewModel.Searching
        spacing: 14
        FoxMascot {
            anchors.horizontalCenter: parent.horizontalCenter
            mood: "running"
            size: 90
            paused: !parent.visible || App.pill.windowOccluded
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Comparing files byte by byte…"
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 420)
            text: dups.phaseLabel
            color: Theme.alpha(Theme.paper, 0.4)
            font.pixelSize: Theme.textSize("caption")
            elide: Text.ElideMiddle
        }
    }

    Item {
        anchors.fill: parent
        visible: dups.face === DuplicatesViewModel.Groups

        Item {
            id: summaryRow
            width: parent.width
            height: 44
            Text {
                textFormat: Text.PlainText
                objectName: "duplicatesSummary"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: dups.summary
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                QuietButton {
                    id: keepAll
                    objectName: "keepOldestOfEveryGroup"
                    text: "Keep oldest of every group"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: dups.keepOldestOfEveryGroup()
                    Keys.onReturnPressed: dups.keepOldestOfEveryGroup()
                    Keys.onEnterPressed: dups.keepOldestOfEveryGroup()
                    FocusRing {
                        anchors.fill: parent
                        corner: height / 2
                        visible: keepAll.activeFocus
                    }
                }
                GlowButton {
                    id: trashButton
                    objectName: "trashDuplicates"
                    text: dups.trashTitle
                    tint: Theme.rose
                    enabled: dups.trashEnabled
                    opacity: enabled ? 1 : 0.45
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: dups.moveToTrash()
                    Keys.onReturnPressed: if (enabled) dups.moveToTrash()
                    Keys.onEnterPressed: if (enabled) dups.moveToTrash()
                    FocusRing {
                        anchors.fill: parent
                        corner: height / 2
                        visible: trashButton.activeFocus
                    }
                }
            }
        }

        ListView {
            id: groups
            objectName: "duplicateGroups"
            anchors.top: summaryRow.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            spacing: 8
            model: dups.groups
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Duplicate groups"
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: DuplicateGroupRow {
                width: groups.width
                duplicates: dups
                current: ListView.isCurrentItem && groups.activeFocus
            }
        }
    }
}
