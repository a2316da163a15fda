import QtQuick
import QtTest
import Quillbay 1.0

// What the history page's and apps page's controls call: a "Put back" press hands its record
// out once, from the mouse and the keyboard; a tile opens its sheet from the keyboard; the
// uninstall sheet's Cancel and Escape close it and its main button waits for the search.
TestCase {
    name: "HistoryAndApps"
    when: windowShown
    visible: true
    width: 700
    height: 400

    Component {
        id: trashRowComponent
        TrashRow {
            width: 640
            recordId: "A1"
            label: "Figma-124.dmg"
            folder: "~/Downloads"
            size: "405 MB"
            date: "2 days ago"
        }
    }
    Component {
        id: tileComponent
        AppTile {
            width: 240
            path: "/opt/Figma.app"
            name: "Figma"
            size: "610 MB"
            lastUsed: "used 100 days ago"
            stale: true
        }
    }
    Component {
        id: sheetComponent
        UninstallSheet {}
    }
    Component {
        id: appsPageComponent
        AppsView { width: 700; height: 400 }
    }
    SignalSpy {
        id: spy
    }

    function test_putBackHandsOutItsRecord() {
        var row = createTemporaryObject(trashRowComponent, this)
        spy.clear()
        spy.signalName = ""
        spy.target = row
        spy.signalName = "putBack"
        var button = findChild(row, "putBackButton")
        mouseClick(button)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "A1")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(spy.count, 2)
        compare(button.Accessible.name, "Put back Figma-124.dmg")
    }

    function test_tileOpensFromMouseAndKeyboard() {
        var tile = createTemporaryObject(tileComponent, this)
        spy.clear()
        spy.signalName = ""
        spy.target = tile
        spy.signalName = "activated"
        mouseClick(tile)
        tile.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(spy.count, 3)
        compare(String(findChild(tile, "lastUsed").color), String(Theme.caution))
    }

    // The first key narrows the grid; the field keeps the keys that follow.
    function test_searchFieldKeepsEveryKey() {
        TestHooks.giveApps()
        var page = createTemporaryObject(appsPageComponent, this)
        var input = findChild(page, "searchInput")
        tryVerify(function() { return input !== null })
        mouseClick(input)
        verify(input.activeFocus)
        keyClick(Qt.Key_V)
        keyClick(Qt.Key_L)
        compare(input.text, "vl")
        verify(input.activeFocus)
        compare(page.query, "vl")
    }

    function test_sheetNamesItsLeftoverStates() {
        var sheet = createTemporaryObject(sheetComponent, this)
        compare(findChild(sheet.contentItem, "leftoversLoadingText").text, "Looking for leftovers…")
        compare(findChild(sheet.contentItem, "noLeftovers").text, "No leftovers found in your home folder.")
    }

    function test_sheetCancelCloses_data() {
        return [
            { tag: "Cancel", how: function(sheet) { mouseClick(findChild(sheet.contentItem, "cancelButton")) } },
            { tag: "Escape", how: function(sheet) {
                sheet.requestActivate()
                tryVerify(function() { return sheet.active })
                keyClick(Qt.Key_Escape)
            } },
        ]
    }

    function test_sheetCancelCloses(data) {
        var sheet = createTemporaryObject(sheetComponent, this)
        spy.clear()
        spy.signalName = ""
        spy.target = sheet
        spy.signalName = "dismissed"
        sheet.visible = true
        tryVerify(function() { return sheet.active || sheet.visible })
        // Nothing searched yet: the main button waits.
        verify(!findChild(sheet.contentItem, "moveButton").enabled)
        data.how(sheet)
        compare(spy.count, 1)
        sheet.visible = false
    }
}
