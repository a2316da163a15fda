import QtQuick
import Quillbay 1.0

// The sidebar: the mark, one row per section and the disk meter at the bottom.
Item {
    id: sidebar
    readonly property string currentSection: App.sidebarSectionOf(App.navigation.section)
    readonly property int currentRow: viewModel.rows.rowOf(currentSection)

    SidebarViewModel {
        id: viewModel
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
            textFormat: Text.PlainText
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
            visible: sidebar.currentRow >= 0
            y: Math.max(0, sidebar.currentRow) * (height + column.spacing)
            Behavior on y { NumberAnimation { duration: 340; easing.type: Easing.OutCubic } }
        }

        Column {
            id: column
            width: parent.width
            spacing: 2

            Repeater {
                model: viewModel.rows
                SidebarItem {
                    objectName: "row-" + section
                    width: column.width
                    selected: section === sidebar.currentSection
                    // Reopens the section on the page last shown there.
                    onActivated: App.go(section)
                }
            }
        }
    }

    DiskMeter {
        objectName: "diskMeter"
        reading: viewModel.meter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
