import QtQuick
import Quillbay 1.0
import "art"
import "theme"

// The sidebar: the mark, one row per section and the disk meter at the bottom.
Item {
    id: sidebar
    readonly property var sections: App.sections()
    readonly property string currentSection: App.sidebarSectionOf(App.section)

    // Reopens the section on the page last shown there.
    function select(section) {
        App.go(section)
    }

    Row {
        id: header
        // The Parts' 50 clears macOS's window buttons; under a Linux title bar the
        // ordinary 20 does.
        x: 20
        y: 20
        height: 30
        spacing: 10

        CurledFox {
            width: 30
            height: 30
            breathe: 0
            tailFlick: 0
            eyesClosed: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Quillbay"
            color: Theme.paper
            font.pixelSize: 17
            font.weight: Font.Medium
            font.letterSpacing: 0.2
        }
    }

    Item {
        id: rows
        x: 10
        y: header.y + header.height + 24
        width: parent.width - 20
        height: column.height

        Rectangle {
            id: pill
            objectName: "selectionPill"
            width: rows.width
            height: 50
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.085)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.14)
            visible: sidebar.sections.indexOf(sidebar.currentSection) >= 0
            y: Math.max(0, sidebar.sections.indexOf(sidebar.currentSection)) * (height + column.spacing)
            Behavior on y { NumberAnimation { duration: 340; easing.type: Easing.OutCubic } }
        }

        Column {
            id: column
            width: parent.width
            spacing: 2

            Repeater {
                model: sidebar.sections
                SidebarItem {
                    objectName: "row-" + modelData
                    width: column.width
                    section: modelData
                    selected: modelData === sidebar.currentSection
                    action: function() { sidebar.select(modelData) }
                }
            }
        }
    }

    DiskMeter {
        objectName: "diskMeter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
