import QtQuick
import QtTest
import Quillbay 1.0

// The shared list row and segmented control: the room the row's text gets, and the control's
// keyboard, clicks and accessible names in both focus modes.
TestCase {
    id: testCase
    name: "ListControls"
    when: windowShown
    visible: true
    width: 900
    height: 300

    Component {
        id: row
        ListRow {
            width: 800
            symbol: "cpu"
            category: "ai"
            title: "llama3"
            detail: "Ollama"
            figure: "7.31 GB"
        }
    }
    Component {
        id: slotItem
        Item { width: 40; height: 20 }
    }
    Component {
        id: control
        SegmentedControl {
            width: 300
            label: "Show"
            segments: ["All", "Safe", "Check first"]
            values: ["", "safe", "review"]
            property var log: []
            onPicked: value => { log.push(value); current = value }
        }
    }
    Component {
        id: before
        Rectangle { width: 20; height: 20; activeFocusOnTab: true }
    }

    function findSegment(item, name) {
        for (var stack = [item]; stack.length > 0;) {
            var next = stack.pop()
            if (next.Accessible.role === Accessible.PageTab && next.Accessible.name === name) return next
            for (var i = 0; i < next.children.length; ++i) stack.push(next.children[i])
        }
        return null
    }

    // The text column takes what the tile, the gaps, the figure and the filled slots leave;
    // an empty slot takes no room and no gap.
    function test_textTakesTheRestOfTheLine_data() {
        return [
            { tag: "no slots", leading: false, trailing: false, insets: 0, extra: 0 },
            { tag: "leading", leading: true, trailing: false, insets: 0, extra: 44 },
            { tag: "trailing", leading: false, trailing: true, insets: 0, extra: 44 },
            { tag: "both, inset", leading: true, trailing: true, insets: 10, extra: 88 },
        ]
    }
    function test_textTakesTheRestOfTheLine(data) {
        var item = createTemporaryObject(row, testCase, { leftInset: data.insets, rightInset: data.insets })
        if (data.leading) item.leading = [createTemporaryObject(slotItem, testCase)]
        if (data.trailing) item.trailing = [createTemporaryObject(slotItem, testCase)]
        waitForRendering(item)
        // The tile 30, the gap to the text 16, to the figure 20, the filled slots with theirs.
        var expected = 800 - 2 * data.insets - 30 - 16 - 20 - data.extra
        verify(item.textWidth < expected, "the figure takes its room")
        // With no figure its width and the spacing before it go too.
        item.figure = ""
        tryCompare(item, "textWidth", expected + 4)
    }

    // Taking the focus as a whole: the arrows pick the neighbour and stop at the ends.
    function test_arrowsMoveTheChoice() {
        var item = createTemporaryObject(control, testCase, { current: "" })
        item.forceActiveFocus()
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(item.log, ["safe", "review"])
        keyClick(Qt.Key_Left)
        compare(item.current, "safe")
        var rings = Array.from(item.children).filter(child => child.objectName === "focusRing")
        compare(rings.length, 1)
        verify(rings[0].visible)
    }

    function test_namesAndChoiceForAccessibility() {
        var item = createTemporaryObject(control, testCase, { current: "review" })
        compare(item.Accessible.role, Accessible.PageTabList)
        compare(item.Accessible.name, "Show")
        var tab = findSegment(item, "Check first")
        verify(tab !== null)
        verify(tab.Accessible.selected)
        verify(!findSegment(item, "All").Accessible.selected)
        var safe = findSegment(item, "Safe")
        mouseClick(safe)
        compare(item.log, ["safe"])
    }

    // With focusEachSegment every segment is a tab stop: Space or Return picks it, the arrows
    // move the focus, and the segments say checked rather than selected.
    function test_focusEachSegment() {
        var first = createTemporaryObject(before, testCase)
        var item = createTemporaryObject(control, testCase, { focusEachSegment: true, current: "", y: 40 })
        first.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(findSegment(item, "All").activeFocus)
        keyClick(Qt.Key_Right)
        verify(findSegment(item, "Safe").activeFocus)
        compare(item.log, [])
        // The ring goes round the focused segment, not the whole control.
        verify(findChild(findSegment(item, "Safe"), "focusRing").visible)
        verify(!Array.from(item.children).find(child => child.objectName === "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(item.log, ["safe"])
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Return)
        compare(item.log, ["safe", "review"])
        keyClick(Qt.Key_Left)
        verify(findSegment(item, "Safe").activeFocus)
        var tab = findSegment(item, "Check first")
        verify(tab.Accessible.checkable)
        verify(tab.Accessible.checked)
        verify(!tab.Accessible.selected)
    }
}
