import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// "Folders": the searched folders (choosing one removes it) and "Add folder…".
QuietButton {
    id: button
    required property ProjectsViewModel viewModel

    objectName: "rootsMenu"
    text: "Folders"
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
    onClicked: menu.popup(button, 0, button.height + 4)
    FocusRing { corner: height / 2 }

    contentItem: Row {
        spacing: 6
        Symbol {
            name: "folder"
            size: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: Theme.paper
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Menu {
        id: menu
        Repeater {
            model: button.viewModel.roots
            delegate: MenuItem {
                required property string path
                required property string shownText
                text: shownText
                icon.name: "list-remove"
                onTriggered: button.viewModel.removeRoot(path)
            }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "addFolder"
            text: "Add folder…"
            onTriggered: button.viewModel.addFolder()
        }
    }
}
