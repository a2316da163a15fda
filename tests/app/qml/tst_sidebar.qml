import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "Sidebar"
    when: windowShown
    visible: true
    width: 300
    height: 780

    Component {
        id: sidebarComponent
        Sidebar {
            width: 228
            height: 760
        }
    }

    function cleanup() {
        App.navigation.section = "overview"
    }

    function row(sidebar, section) {
        var found = findChild(sidebar, "row-" + section)
        verify(found !== null, "no row for " + section)
        return found
    }

    function test_rowsInOrderWithTheirTitles() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        var titles = ["Home", "Tidy", "Space", "Guard"]
        var sections = ["home", "tidy", "space", "protect"]
        for (var i = 0; i < sections.length; ++i) {
            compare(findChild(row(sidebar, sections[i]), "title").text, titles[i])
        }
    }

    function test_rowOpensItsSectionOnTheLastPageShown_data() {
        return [
            { tag: "space after what grew", visit: "growth", away: "protection", click: "space", expected: "growth" },
            { tag: "tidy after apps", visit: "apps", away: "disk", click: "tidy", expected: "apps" },
            { tag: "guard has one page", visit: "protection", away: "cleanup", click: "protect", expected: "protection" },
            { tag: "home after what happened", visit: "history", away: "space", click: "home", expected: "history" },
        ]
    }

    function test_rowOpensItsSectionOnTheLastPageShown(data) {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        App.navigation.section = data.visit
        // Another section, so the click has to reopen this one.
        App.navigation.section = data.away
        waitForRendering(sidebar)
        mouseClick(row(sidebar, data.click))
        compare(App.navigation.section, data.expected)
    }

    function test_clickingTheCurrentRowKeepsThePage() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        App.navigation.section = "disk"
        waitForRendering(sidebar)
        mouseClick(row(sidebar, "space"))
        compare(App.navigation.section, "disk")
    }

    function test_selectionFollowsTheSection() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        App.navigation.section = "projects"
        verify(row(sidebar, "tidy").selected)
        verify(!row(sidebar, "home").selected)
        verify(!row(sidebar, "protect").selected)
        App.navigation.section = "protection"
        verify(row(sidebar, "protect").selected)
        verify(!row(sidebar, "tidy").selected)
    }

    function test_noBadgesBeforeAnyScan() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        var sections = ["home", "tidy", "space", "protect"]
        for (var i = 0; i < sections.length; ++i) {
            compare(row(sidebar, sections[i]).badgeKind, SidebarModel.NoBadge, sections[i])
            compare(findChild(row(sidebar, sections[i]), "badge").width, 0, sections[i])
        }
    }

    function test_meterTakesNoSpaceWithoutAReading() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        var meter = findChild(sidebar, "diskMeter")
        verify(!meter.visible)
        compare(meter.height, 0)
    }

    function test_rowsCarryTheirAccessibleNames() {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        var titles = { "home": "Home", "tidy": "Tidy", "space": "Space", "protect": "Guard" }
        for (var section in titles) {
            var found = row(sidebar, section)
            compare(found.Accessible.name, titles[section])
            compare(found.Accessible.role, Accessible.Button)
        }
    }

    function test_tabReachesTheFirstRowArrowsMoveAndReturnOpens_data() {
        return [
            { tag: "return", key: Qt.Key_Return },
            { tag: "space", key: Qt.Key_Space },
        ]
    }

    function test_tabReachesTheFirstRowArrowsMoveAndReturnOpens(data) {
        var sidebar = createTemporaryObject(sidebarComponent, this)
        App.navigation.section = "history"
        sidebar.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(row(sidebar, "home").activeFocus)
        verify(findChild(row(sidebar, "home"), "focusRing").visible)
        keyClick(Qt.Key_Up)  // the first row keeps the focus
        verify(row(sidebar, "home").activeFocus)
        keyClick(Qt.Key_Down)
        verify(row(sidebar, "tidy").activeFocus)
        verify(!findChild(row(sidebar, "home"), "focusRing").visible)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)  // the last row keeps it
        verify(row(sidebar, "protect").activeFocus)
        keyClick(Qt.Key_Up)
        verify(row(sidebar, "space").activeFocus)
        keyClick(data.key)
        compare(App.sidebarSectionOf(App.navigation.section), "space")
        // Opening a page by keyboard leaves the focus where it was.
        verify(row(sidebar, "space").activeFocus)
    }
}
