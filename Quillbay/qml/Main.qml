import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillbay 1.0

// The main window ("main"): hidden until the launch sequence shows it.
ApplicationWindow {
    id: mainWindow
    objectName: "main"
    title: "Quillbay"
    width: 1180
    height: 780
    minimumWidth: 1000
    minimumHeight: 680
    visible: false
    color: Theme.ink

    // The sheet shown over this window, if any (the harness photographs it).
    property Window attachedSheet: rootView.attachedSheet

    // The window is always dark; the menu bar and its menus follow.
    palette.window: Theme.ink
    palette.windowText: Theme.paper
    palette.base: "#17201e"
    palette.text: Theme.paper
    palette.button: Theme.ink
    palette.buttonText: Theme.paper
    palette.highlight: Qt.rgba(Theme.mint.r, Theme.mint.g, Theme.mint.b, 0.35)
    palette.highlightedText: Theme.paper
    palette.light: "#24302d"
    palette.midlight: "#1c2624"
    palette.mid: "#34413e"
    palette.dark: "#0a0f0e"

    menuBar: MenuBar {
        Menu {
            title: "File"
            Action { text: "Scan"; shortcut: "Ctrl+R"; onTriggered: App.startScan() }
            Action { text: "Tidy Safe Items"; shortcut: "Ctrl+Shift+K"; onTriggered: App.quickClean() }
            MenuSeparator {}
            Action { text: "Settings…"; onTriggered: settingsWindow.show() }
            MenuSeparator {}
            Action { text: "Quit"; shortcut: "Ctrl+Q"; onTriggered: Qt.quit() }
        }
        Menu {
            title: "Go"
            Action { text: "Home"; shortcut: "Ctrl+1"; onTriggered: App.go("home") }
            Action { text: "Tidy"; shortcut: "Ctrl+2"; onTriggered: App.go("tidy") }
            Action { text: "Space"; shortcut: "Ctrl+3"; onTriggered: App.go("space") }
            Action { text: "Guard"; shortcut: "Ctrl+4"; onTriggered: App.go("protect") }
        }
    }

    RootView {
        id: rootView
        anchors.fill: parent
    }

    Window {
        id: settingsWindow
        objectName: "settings"
        title: "Quillbay Settings"
        width: 560
        height: 640
        visible: false
        color: Theme.ink

        SettingsView {
            anchors.fill: parent
        }
    }
}
