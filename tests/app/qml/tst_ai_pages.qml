import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "AIPagesAndSheets"
    when: windowShown
    visible: true
    width: 1180
    height: 780

    Component {
        id: aiPage
        AIWorkspaceView {
            width: 1180
            height: 780
        }
    }
    Component {
        id: projectsPage
        ProjectsView {
            width: 1180
            height: 780
        }
    }
    Component {
        id: sessionSheet
        SessionReviewSheet {}
    }
    Component {
        id: planSheet
        PlanReviewSheet {}
    }
    Component {
        id: popoverComponent
        WhyPopover {
            content: WhyPopoverModel {}
        }
    }
    Component {
        id: whyComponent
        WhyButton {}
    }

    function cleanup() {
        TestHooks.reset()
        App.plans.showPlanReview = false
        App.sessions.showSessionReview = false
    }

    function test_aiPageWithNothingShowsTheEmptyState() {
        var page = createTemporaryObject(aiPage, this)
        verify(findChild(page, "aiEmptyState").visible)
        verify(!findChild(page, "aiScroller").visible)
        verify(!findChild(page, "tidyBar").visible)
    }

    function childTitled(item, title) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.title === title) return child
            var found = childTitled(child, title)
            if (found) return found
        }
        return null
    }

    // The fixed texts live in the page: the header says what the sizes are.
    function test_aiPageHeaderSaysWhatTheSizesAre() {
        var page = createTemporaryObject(aiPage, this)
        compare(childTitled(page, "AI workspace").subtitle,
                "What AI tools and agents left on this computer — sizes are real disk usage")
    }

    function childrenNamed(item, name, found) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.objectName === name) found.push(child)
            childrenNamed(child, name, found)
        }
        return found
    }

    // An agent leftover is the cleanup page's finding row: it opens into its items, ticks
    // one of them alone and explains it.
    function test_agentLeftoverOpensTicksOneItemAndExplainsIt() {
        TestHooks.giveAgentLeftover()
        var page = createTemporaryObject(aiPage, this)
        var header = findChild(page, "findingHeader")
        verify(header !== null)
        mouseClick(header)
        var details = findChild(page, "findingDetails")
        tryVerify(function() { return details.item !== null })
        var checks = childrenNamed(details.item, "itemCheck", [])
        compare(checks.length, 2)
        // From the keyboard: the rows lie below the tidy bar in this window.
        checks[0].forceActiveFocus()
        keyClick(Qt.Key_Space)
        // The item rows are drawn again with their new ticks.
        tryVerify(function() {
            checks = childrenNamed(details.item, "itemCheck", [])
            return checks.length === 2 && checks[0].selected === true
        })
        compare(checks[1].selected, false)
        compare(findChild(header, "findingCheck").selected, null)
        var why = childrenNamed(details.item, "whyButton", [])[0]
        verify(why.visible)
        why.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(function() { return why.whyModel.open })
        tryVerify(function() { return findChild(why, "whyPopup").visible })
    }

    // With access (always, here) no folder to search is no wall: the page offers the scan.
    function test_projectsPageWithNoFoldersOffersTheScan() {
        var page = createTemporaryObject(projectsPage, this)
        var empty = findChild(page, "projectsEmptyState")
        verify(empty.visible)
        compare(empty.title, "Build output in your projects")
        verify(!findChild(page, "projectsBar").visible)
    }

    function test_popoverWithoutAPathHasNoDivider() {
        var popover = createTemporaryObject(popoverComponent, this)
        verify(!findChild(popover, "divider").visible)
        verify(!findChild(popover, "checkingRow").visible)
        compare(popover.width, 380)
    }

    function test_whyButtonOfAGoneRowOpensNothing() {
        var button = createTemporaryObject(whyComponent, this, { recipe: "none", itemId: "none" })
        compare(button.Accessible.name, "Why is this here?")
        button.clicked()
        verify(!button.whyModel.open)
    }

    function test_sessionSheetWithoutReviewsAndDone() {
        App.sessions.showSessionReview = true
        var sheet = createTemporaryObject(sessionSheet, this)
        sheet.reset()
        sheet.show()
        tryVerify(function () { return sheet.active || sheet.visible })
        verify(findChild(sheet.contentItem, "noSessions").visible)
        findChild(sheet.contentItem, "doneButton").clicked()
        verify(!App.sessions.showSessionReview)
    }

    function test_escapeDoesNothingWhileThePlanLoads() {
        App.plans.showPlanReview = true
        var sheet = createTemporaryObject(planSheet, this)
        sheet.show()
        sheet.requestActivate()
        tryVerify(function () { return sheet.active })
        verify(findChild(sheet.contentItem, "loadingRow").visible)
        verify(!findChild(sheet.contentItem, "planFooter").visible)
        keyClick(Qt.Key_Escape)
        verify(App.plans.showPlanReview)
    }
}
