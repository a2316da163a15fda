import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "RootViewLayout"
    when: windowShown
    visible: true
    width: 1180
    height: 780

    Component {
        id: rootComponent
        RootView {
            width: 1180
            height: 780
        }
    }

    function cleanup() {
        App.clean.showCleanSheet = false
        App.plans.showPlanReview = false
        App.sessions.showSessionReview = false
        App.navigation.showWelcome = false
        App.navigation.section = "overview"
        Accessibility.reduceTransparency = false
    }

    function tabTitles(root) {
        var tabs = findChild(root, "tabsLoader").item
        if (tabs === null) return []
        var titles = []
        for (var i = 0; i < tabs.pages.length; ++i) titles.push(App.pageTitle(tabs.pages[i]))
        return titles
    }

    // The background's warm corner grows with everything cleaned so far.
    function test_dawnFollowsWhatWasCleared() {
        var root = createTemporaryObject(rootComponent, this)
        var atmosphere = findChild(root, "atmosphere")
        TestHooks.setClearedBytes(0)
        compare(atmosphere.dawn, 0)
        TestHooks.setClearedBytes(50e9)
        compare(atmosphere.dawn, 0.25)
        TestHooks.setClearedBytes(0)
        compare(atmosphere.dawn, 0)
    }

    function test_tabsOfTheCurrentSection_data() {
        return [
            { tag: "home", page: "history", tabs: ["Overview", "What happened"] },
            { tag: "tidy", page: "ai", tabs: ["Leftovers & caches", "AI workspace", "Project builds", "Apps"] },
            { tag: "space", page: "space", tabs: ["Map", "Whole disk", "What grew"] },
            { tag: "protect", page: "protection", tabs: [] },
        ]
    }

    function test_tabsOfTheCurrentSection(data) {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = data.page
        compare(tabTitles(root), data.tabs)
        compare(findChild(root, "tabsLoader").active, data.tabs.length > 0)
        if (data.tabs.length > 0) verify(findChild(root, "tab-" + data.page) !== null)
    }

    function test_leavingProtectionBringsTheTabsBack() {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = "protection"
        compare(findChild(root, "tabsLoader").item, null)
        App.navigation.section = "overview"
        compare(tabTitles(root), ["Overview", "What happened"])
    }

    function test_clickingATabOpensItsPage() {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = "space"
        waitForRendering(root)
        var tab = findChild(root, "tab-growth")
        verify(tab !== null)
        mouseClick(tab)
        compare(App.navigation.section, "growth")
        compare(root.pageView.page, "growth")
    }

    function test_eachPageShowsItsTitle_data() {
        var pages = ["overview", "cleanup", "ai", "projects", "protection", "space", "growth",
                     "apps", "history", "disk"]
        return pages.map(function(p) { return { tag: p, page: p } })
    }

    function test_eachPageShowsItsTitle(data) {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = data.page
        verify(root.pageView !== null)
        compare(root.pageView.page, data.page)
        // The space page's header says "Space" where the sidebar says "Map".
        var title = data.page === "space" ? "Space" : App.pageTitle(data.page)
        compare(findChild(root.pageView, "pageTitle").text, title)
    }

    function test_comingBackToAPageStartsItAfresh() {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = "apps"
        root.pageView.query = "figma"
        App.navigation.section = "overview"
        App.navigation.section = "apps"
        compare(root.pageView.query, "")
        compare(root.pageView.chosen, null)
        compare(root.pageView.showApple, false)
    }

    function test_choosingTheShownPageKeepsItsState() {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = "apps"
        root.pageView.query = "figma"
        waitForRendering(root)
        mouseClick(findChild(root, "tab-apps"))
        App.navigation.section = "apps"
        compare(root.pageView.query, "figma")
    }

    function test_sheetFollowsItsFlag_data() {
        return [
            { tag: "clean", group: "clean", flag: "showCleanSheet", sheet: "cleanSheet" },
            { tag: "plan review", group: "plans", flag: "showPlanReview", sheet: "planReviewSheet" },
            { tag: "session review", group: "sessions", flag: "showSessionReview", sheet: "sessionReviewSheet" },
        ]
    }

    function test_sheetFollowsItsFlag(data) {
        var root = createTemporaryObject(rootComponent, this)
        var sheet = findChild(root, data.sheet)
        verify(sheet !== null)
        compare(root.attachedSheet, null)
        App[data.group][data.flag] = true
        verify(sheet.visible)
        compare(root.attachedSheet, sheet)
        verify(sheet.title !== "Quillbay")
        compare(sheet.modality, Qt.WindowModal)
        // Closing the window itself writes the flag back.
        sheet.close()
        compare(App[data.group][data.flag], false)
        verify(!sheet.visible)
        compare(root.attachedSheet, null)
        // And the flag opens it again.
        App[data.group][data.flag] = true
        verify(sheet.visible)
    }

    // A sheet that still shows the placeholder's Close button (the clean sheet has its own).
    function test_closingTheSheetWindowPutsTheSheetAway() {
        var root = createTemporaryObject(rootComponent, this)
        var sheet = findChild(root, "planReviewSheet")
        App.plans.showPlanReview = true
        tryVerify(function() { return sheet.visible })
        sheet.close()
        compare(App.plans.showPlanReview, false)
        verify(!sheet.visible)
    }

    function test_sessionReviewStartsWithNothingChosen() {
        var root = createTemporaryObject(rootComponent, this)
        var sheet = findChild(root, "sessionReviewSheet")
        App.sessions.showSessionReview = true
        sheet.chosen = "row"
        sheet.ticked = ["a"]
        App.sessions.showSessionReview = false
        App.sessions.showSessionReview = true
        compare(sheet.chosen, null)
        compare(sheet.ticked.length, 0)
    }

    function test_welcomeLiesOverTheWindowWhileShown() {
        var root = createTemporaryObject(rootComponent, this)
        var welcome = findChild(root, "welcomeLoader")
        compare(welcome.active, false)
        App.navigation.showWelcome = true
        verify(welcome.active)
        verify(welcome.item !== null)
        // The page stays laid out underneath.
        verify(root.pageView !== null)
    }

    function test_reduceTransparencyReachesTheAtmosphereAndThePane_data() {
        return [
            { tag: "off", reduce: false, atmosphere: 0.84, pane: 0.62 },
            { tag: "on", reduce: true, atmosphere: 1, pane: 1 },
        ]
    }

    function test_reduceTransparencyReachesTheAtmosphereAndThePane(data) {
        Accessibility.reduceTransparency = data.reduce
        var root = createTemporaryObject(rootComponent, this)
        compare(root.reduceTransparency, data.reduce)
        fuzzyCompare(findChild(root, "atmosphere").opacity, data.atmosphere, 0.001)
        fuzzyCompare(findChild(root, "frostBody").opacity, data.pane, 0.001)
    }

    function test_switchingTabsLeavesTheOtherTabsInPlace_data() {
        return [
            { tag: "tidy", pages: ["cleanup", "ai", "projects", "apps"] },
            { tag: "space", pages: ["space", "disk", "growth"] },
        ]
    }

    function test_switchingTabsLeavesTheOtherTabsInPlace(data) {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = data.pages[0]
        waitForRendering(root)
        var first = data.pages.map(function(p) { return findChild(root, "tab-" + p).x })
        for (var i = 1; i < data.pages.length; ++i) {
            App.navigation.section = data.pages[i]
            waitForRendering(root)
            var now = data.pages.map(function(p) { return findChild(root, "tab-" + p).x })
            compare(now, first, "tabs moved when " + data.pages[i] + " was chosen")
        }
    }

    function test_tabsTakeTheKeyboardAndCarryTheirNames() {
        var root = createTemporaryObject(rootComponent, this)
        App.navigation.section = "space"
        waitForRendering(root)
        var names = { "space": "Map", "disk": "Whole disk", "growth": "What grew" }
        for (var page in names) {
            var tab = findChild(root, "tab-" + page)
            compare(tab.Accessible.name, names[page])
            compare(tab.Accessible.role, Accessible.PageTab)
        }
        // Tab goes on from the sidebar's last row to the first tab.
        findChild(root, "row-protect").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(findChild(root, "tab-space").activeFocus)
        keyClick(Qt.Key_Right)
        verify(findChild(root, "tab-disk").activeFocus)
        verify(findChild(findChild(root, "tab-disk"), "focusRing").visible)
        keyClick(Qt.Key_Return)
        compare(App.navigation.section, "disk")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)  // the last tab keeps the focus
        verify(findChild(root, "tab-growth").activeFocus)
        keyClick(Qt.Key_Space)
        compare(App.navigation.section, "growth")
        keyClick(Qt.Key_Left)
        verify(findChild(root, "tab-disk").activeFocus)
    }
}
