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
    // Mnemonic letters are underlined only while Alt is held or the menus are used from the
    // keyboard, as desktop menu bars do.
    property bool altHeld: false
    readonly property bool mnemonicsShown: altHeld || menuBar.activeFocus
    onActiveChanged: if (!active) altHeld = false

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

    // A menu item that also shows its action's shortcut, right-aligned; the item's own
    // label keeps the mnemonic ("&Scan" underlines the S).
    component ShortcutItem: MenuItem {
        id: item
        readonly property string keys: action && action.shortcut ? String(action.shortcut) : ""
        rightPadding: padding + (keys ? keysLabel.implicitWidth + 24 : 0)

        contentItem: Text {
            text: MnemonicText.richText(item.text, mainWindow.mnemonicsShown)
            // Markup of our own: the menu titles, escaped, with the mnemonic underlined.
            textFormat: Text.StyledText
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.text
            verticalAlignment: Text.AlignVCenter
        }

        Text {
            id: keysLabel
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: item.padding
            anchors.verticalCenter: parent.verticalCenter
            text: item.keys
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.text
            opacity: 0.6
        }
    }

    // As wide as its widest item, shortcut included.
    component ShortcutMenu: Menu {
        delegate: Component { ShortcutItem {} }
        onClosed: Qt.callLater(mainWindow.menuBar.letGo)
        width: {
            var widest = 200
            for (var i = 0; i < count; ++i) {
                var item = itemAt(i)
                if (item) widest = Math.max(widest, item.implicitWidth)
            }
            return widest + leftPadding + rightPadding
        }
    }

    menuBar: MenuBar {
        objectName: "menuBar"
        // The first title's text lines up with the sidebar's pane (10 from the edge).
        leftPadding: 4

        delegate: MenuBarItem {
            id: barItem
            contentItem: Text {
                objectName: "menuTitle"
                text: MnemonicText.richText(barItem.text, mainWindow.mnemonicsShown)
                // Markup of our own: the menu titles, escaped, with the mnemonic underlined.
                textFormat: Text.StyledText
                font: barItem.font
                color: barItem.palette.text
                verticalAlignment: Text.AlignVCenter
            }
        }

        // A menu closed with Escape or a click outside leaves its title highlighted; once
        // no menu is open the bar lets go of the highlight and of the keyboard.
        function letGo() {
            for (var i = 0; i < count; ++i) {
                var item = itemAt(i) as MenuBarItem
                if (item && item.menu && item.menu.visible) return
            }
            for (var j = 0; j < count; ++j) itemAt(j).highlighted = false
            mainWindow.altHeld = false
            if (activeFocus) rootView.forceActiveFocus()
        }
        ShortcutMenu {
            title: "&File"
            Action { text: "&Scan"; shortcut: "Ctrl+R"; onTriggered: App.startScan() }
            Action { text: "&Tidy Safe Items"; shortcut: "Ctrl+Shift+K"; onTriggered: App.quickClean() }
            MenuSeparator {}
            Action { text: "S&ettings…"; shortcut: "Ctrl+,"; onTriggered: settingsWindow.open() }
            MenuSeparator {}
            Action { text: "&Quit"; shortcut: "Ctrl+Q"; onTriggered: Qt.quit() }
        }
        ShortcutMenu {
            title: "&Go"
            Action { text: "&Home"; shortcut: "Ctrl+1"; onTriggered: App.go("home") }
            Action { text: "&Tidy"; shortcut: "Ctrl+2"; onTriggered: App.go("tidy") }
            Action { text: "&Space"; shortcut: "Ctrl+3"; onTriggered: App.go("space") }
            Action { text: "&Guard"; shortcut: "Ctrl+4"; onTriggered: App.go("protect") }
        }
    }

    RootView {
        id: rootView
        anchors.fill: parent
        // In the focus chain from the start, so its keys (Alt for the mnemonics) arrive.
        focus: true
        Keys.onPressed: (event) => { if (event.key === Qt.Key_Alt) mainWindow.altHeld = true }
        Keys.onReleased: (event) => { if (event.key === Qt.Key_Alt) mainWindow.altHeld = false }
    }

    SettingsWindow {
        id: settingsWindow
        transientParent: mainWindow
    }
}
