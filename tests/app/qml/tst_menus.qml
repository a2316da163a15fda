import QtQuick
import QtQuick.Controls
import QtTest
import Quillbay 1.0

TestCase {
    name: "Menus"
    when: windowShown

    property var window: null

    function init() {
        var component = Qt.createComponent("qrc:/qt/qml/Quillbay/qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        window.visible = true
        window.requestActivate()
        tryVerify(function() { return window.active })
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        window.destroy()
        window = null
        App.navigation.section = "overview"
    }

    // The texts and shown shortcuts of a menu's items, separators left out.
    function entries(menu) {
        var found = []
        for (var i = 0; i < menu.count; ++i) {
            var item = menu.itemAt(i)
            if (item.action) found.push([item.text, item.keys])
        }
        return found
    }

    function test_menusShowTheirShortcutsAndMnemonics() {
        var bar = window.menuBar
        compare(bar.count, 2)
        compare(bar.menuAt(0).title, "&File")
        compare(entries(bar.menuAt(0)), [["&Scan", "Ctrl+R"], ["&Tidy Safe Items", "Ctrl+Shift+K"],
                                         ["S&ettings…", "Ctrl+,"], ["&Quit", "Ctrl+Q"]])
        compare(bar.menuAt(1).title, "&Go")
        compare(entries(bar.menuAt(1)), [["&Home", "Ctrl+1"], ["&Tidy", "Ctrl+2"],
                                         ["&Space", "Ctrl+3"], ["&Guard", "Ctrl+4"]])
        // The shortcut fits beside the title.
        var scan = bar.menuAt(0).itemAt(0)
        verify(bar.menuAt(0).width >= scan.implicitWidth)
    }

    function test_theMnemonicOpensItsMenu() {
        var bar = window.menuBar
        keyClick(Qt.Key_G, Qt.AltModifier)
        tryVerify(function() { return bar.menuAt(1).opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !bar.menuAt(1).visible })
    }

    function test_escapeLeavesNoTitleHighlighted() {
        var bar = window.menuBar
        mouseClick(bar.itemAt(0))
        tryVerify(function() { return bar.menuAt(0).opened })
        verify(bar.itemAt(0).highlighted)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !bar.menuAt(0).visible })
        mouseMove(window.contentItem, 600, 400)
        tryVerify(function() { return !bar.itemAt(0).highlighted && !bar.itemAt(1).highlighted })
        verify(!bar.activeFocus)
    }
}
