import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "CleanSheet"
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
        App.navigation.section = "overview"
    }

    function openSheet() {
        var root = createTemporaryObject(rootComponent, this)
        App.clean.showCleanSheet = true
        var sheet = findChild(root, "cleanSheet")
        tryVerify(function() { return sheet.visible })
        return sheet
    }

    function test_closingBeforeACleanTakesBackTheSheet_data() {
        return [
            { tag: "Cancel", how: function(sheet) { findChild(sheet.contentItem, "cancelButton").clicked() } },
            { tag: "window closed", how: function(sheet) { sheet.close() } },
        ]
    }

    function test_closingBeforeACleanTakesBackTheSheet(data) {
        var sheet = openSheet()
        compare(sheet.view.face, CleanSheetViewModel.Confirmation)
        verify(sheet.closable)
        data.how(sheet)
        tryVerify(function() { return !sheet.visible })
        compare(App.clean.showCleanSheet, false)
        compare(App.navigation.sheet, NavigationState.None)
    }

    function test_theConfirmationShowsItsTitleAndButtons() {
        var sheet = openSheet()
        var face = sheet.contentItem
        compare(findChild(face, "confirmTitle").Accessible.name, "Tidy 0 KB?")
        verify(findChild(face, "tidyButton") !== null)
        verify(findChild(face, "cancelButton") !== null)
    }
}
