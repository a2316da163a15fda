import QtQuick
import QtQuick.Controls
import QtTest
import Quillbay 1.0

TestCase {
    name: "MenuMnemonics"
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
    }

    function titleTexts() {
        var bar = window.menuBar
        var texts = []
        for (var i = 0; i < bar.count; ++i) texts.push(bar.itemAt(i).contentItem.text)
        return texts
    }

    function test_underlinesShowOnlyWhileAltIsHeld() {
        compare(titleTexts(), ["File", "Go"])
        keyPress(Qt.Key_Alt)
        compare(titleTexts(), ["<u>F</u>ile", "<u>G</u>o"])
        keyRelease(Qt.Key_Alt)
        compare(titleTexts(), ["File", "Go"])
    }

    function test_theBarLinesUpWithTheSidebar() {
        // The first title's text starts where the sidebar's pane does, 10 from the edge.
        var first = window.menuBar.itemAt(0)
        var at = first.contentItem.mapToItem(window.contentItem, 0, 0)
        compare(at.x, 10)
    }
}
