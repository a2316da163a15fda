import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    id: testCase
    name: "Overview"
    when: windowShown
    visible: true
    width: 1000
    height: 720

    Component {
        id: pageComponent
        Loader {
            width: 932
            height: 720
            source: "qrc:/qt/qml/Quillbay/qml/overview/OverviewView.qml"
        }
    }
    Component {
        id: welcomeComponent
        Loader {
            width: 1000
            height: 720
            source: "qrc:/qt/qml/Quillbay/qml/welcome/WelcomeView.qml"
        }
    }
    Component {
        id: orbComponent
        ScanOrbButton { text: "Scan" }
    }
    Component {
        id: rowComponent
        SummaryRow {
            width: 440
            symbol: "sparkles"
            title: "Safe to clear"
            caption: "Rebuilds itself"
            bytes: 1000
            prefix: ""
            loading: false
            showsBytes: true
            badge: ""
        }
    }
    SignalSpy { id: spy }

    function cleanup() {
        TestHooks.reset()
        App.clean.showCleanSheet = false
        App.plans.showPlanReview = false
        App.sessions.showSessionReview = false
        App.navigation.showWelcome = false
        App.navigation.section = "overview"
        Accessibility.reduceMotion = false
        spy.clear()
        spy.target = null
    }

    function page() {
        var loader = createTemporaryObject(pageComponent, testCase)
        tryVerify(function() { return loader.status === Loader.Ready })
        loader.item.forceActiveFocus()
        return loader.item
    }

    // --- the welcome ----------------------------------------------------------------

    function test_notNowPutsTheWelcomeAwayAndStartsNoScan() {
        App.navigation.showWelcome = true
        var loader = createTemporaryObject(welcomeComponent, testCase)
        tryVerify(function() { return loader.status === Loader.Ready })
        spy.signalName = "scanRequested"
        spy.target = loader.item.viewModel
        var notNow = findChild(loader.item, "notNowButton")
        mouseClick(notNow)
        compare(App.navigation.showWelcome, false)
        compare(spy.count, 0)
    }

    function test_returnStartsExactlyOneScan() {
        App.navigation.showWelcome = true
        var loader = createTemporaryObject(welcomeComponent, testCase)
        tryVerify(function() { return loader.status === Loader.Ready })
        spy.signalName = "scanRequested"
        spy.target = loader.item.viewModel
        tryVerify(function() { return loader.item.activeFocus })
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(App.navigation.showWelcome, false)
        keyClick(Qt.Key_Return)  // the welcome is away: a second Return starts nothing more
        compare(spy.count, 1)
    }

    function test_welcomeTextsNameTheComputerNotTheMac() {
        App.navigation.showWelcome = true
        var loader = createTemporaryObject(welcomeComponent, testCase)
        tryVerify(function() { return loader.status === Loader.Ready })
        compare(findChild(loader.item, "welcomeHeadline").text, "Let's make some room.")
        compare(findChild(loader.item, "welcomeText").text,
                "Quillbay finds what your computer can safely let go of, explains every item, and "
                + "checks how much space really came back. Nothing is removed until you say so.")
    }

    function test_accessBannerText() {
        compare(findChild(page(), "accessBannerText").text,
                "Some private folders are skipped — Quillbay can't read them.")
    }

    // --- the page's keys ------------------------------------------------------------

    function test_escapeStops_data() {
        return [
            { tag: "nothing open", open: "", stops: true },
            { tag: "welcome", open: "welcome", stops: false },
            { tag: "clean sheet", open: "clean", stops: false },
            { tag: "plan review", open: "plan", stops: false },
            { tag: "session review", open: "session", stops: false },
        ]
    }

    function open(what) {
        if (what === "welcome") App.navigation.showWelcome = true
        if (what === "clean") App.clean.showCleanSheet = true
        if (what === "plan") App.plans.showPlanReview = true
        if (what === "session") App.sessions.showSessionReview = true
    }

    function test_escapeStops(data) {
        var overview = page()
        TestHooks.setScanRunning(true)
        compare(overview.viewModel.showsStop, true)
        verify(findChild(overview, "stopButton").visible)
        open(data.open)
        keyClick(Qt.Key_Escape)
        compare(overview.viewModel.showsStop, !data.stops)
    }

    function test_ctrlReturnTidies_data() {
        return test_escapeStops_data().filter(function(c) { return c.open !== "clean" })
    }

    function test_ctrlReturnTidies(data) {
        var overview = page()
        TestHooks.giveTickedSafeFinding()
        verify(overview.viewModel.tidyText.indexOf("Tidy the safe ones · ") === 0)
        verify(findChild(overview, "tidyButton").visible)
        open(data.open)
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        compare(App.clean.showCleanSheet, data.stops)
    }

    function test_theOverviewHasNoScanShortcutOfItsOwn() {
        // Ctrl+R is the menu's: a second one in the window would make both fire neither.
        var overview = page()
        var shortcuts = ["stopShortcut", "tidyShortcut"]
        for (var i = 0; i < shortcuts.length; ++i) verify(findChild(overview, shortcuts[i]) !== null)
        var orb = findChild(overview, "scanOrb")
        compare(orb.Accessible.name, "Scan")
    }

    function test_firstScanShowsTheTilesAndTheOrb() {
        var overview = page()
        verify(findChild(overview, "featureTiles").visible)
        verify(!findChild(overview, "summaryRows").visible)
        var orb = findChild(overview, "scanOrb")
        verify(orb.visible)
        compare(findChild(orb, "orbTitle").text, "Scan")
        TestHooks.giveTickedSafeFinding()
        verify(!orb.visible)
        verify(findChild(overview, "summaryRows").visible)
        verify(findChild(overview, "rescanButton").visible)
    }

    // --- the orb --------------------------------------------------------------------

    function test_orbClicksCountOnlyInsideTheCircle() {
        var orb = createTemporaryObject(orbComponent, testCase)
        spy.signalName = "clicked"
        spy.target = orb
        mouseClick(orb, 3, 3)
        mouseClick(orb, 85, 85)
        mouseClick(orb, 85, 3)
        compare(spy.count, 0)
        mouseClick(orb, 44, 44)
        mouseClick(orb, 44, 2)  // the circle's top edge
        compare(spy.count, 2)
        orb.busy = true
        mouseClick(orb, 44, 44)
        compare(spy.count, 2)
        compare(orb.Accessible.name, "Scanning")
    }

    function test_orbRipplesThreeTimesThenFortyOnEachScan() {
        var orb = createTemporaryObject(orbComponent, testCase)
        compare(orb.rippleCount, 1)
        spy.signalName = "rippleStarted"
        spy.target = orb
        orb.busy = true
        orb.busy = false
        orb.busy = true
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], 40)
        Accessibility.reduceMotion = true
        orb.busy = false
        orb.busy = true
        compare(spy.count, 2)
    }

    function test_theScanRippleEndsWithTheScan() {
        var orb = createTemporaryObject(orbComponent, testCase)
        orb.busy = true
        verify(orb.rippling)
        orb.busy = false
        verify(!orb.rippling)
        compare(orb.breathe, 1)
    }

    // --- the summary row ------------------------------------------------------------

    function test_aRowLandsOncePerLoadingEnd() {
        var row = createTemporaryObject(rowComponent, testCase)
        spy.signalName = "landingStarted"
        spy.target = row
        compare(spy.count, 0)  // created at rest: no landing
        row.loading = true
        compare(spy.count, 0)
        row.loading = false
        compare(spy.count, 1)
        row.loading = false
        compare(spy.count, 1)
        row.loading = true
        row.loading = false
        compare(spy.count, 2)
        Accessibility.reduceMotion = true
        row.loading = true
        row.loading = false
        compare(spy.count, 2)
        verify(findChild(row, "rowSize").visible)
    }

    function test_aRowActsOnClickAndFromTheKeyboard() {
        var row = createTemporaryObject(rowComponent, testCase)
        spy.signalName = "clicked"
        spy.target = row
        mouseClick(row)
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(spy.count, 3)
    }
}
