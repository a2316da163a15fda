import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "CleanupPage"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: pageComponent
        CleanupView {
            width: 1000
            height: 700
        }
    }

    Component {
        id: barComponent
        TidyBar { width: 900 }
    }

    Component {
        id: revealComponent
        RevealButton { path: "/tmp" }
    }

    function test_withoutFindingsThePageOffersTheFirstScanAndNoTidyBar() {
        var page = createTemporaryObject(pageComponent, this)
        verify(findChild(page, "cleanupEmpty").visible)
        verify(!findChild(page, "cleanupList").visible)
        verify(!findChild(page, "tidyBar").visible)
    }

    function test_theTidyBarStartsWithNothingSelected() {
        var bar = createTemporaryObject(barComponent, this)
        compare(bar.groupsText, "selected in 0 groups")
        compare(bar.reviewEnabled, false)
        compare(findChild(bar, "reviewTidy").enabled, false)
        verify(findChild(bar, "selectSafeOnly").enabled)
    }

    function test_anItemsRevealButtonSaysShowInFiles() {
        var button = createTemporaryObject(revealComponent, this)
        compare(button.help, "Show in Files")
    }
}
