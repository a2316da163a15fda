import QtQuick
import QtTest
import Quillbay 1.0

// The move-to-Trash confirmation: its texts, the destructive button and every way out; and
// the page's fixed texts.
TestCase {
    name: "ProtectionConfirmation"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: dialogComponent
        TrashConfirmDialog {
            heading: "Move “com.example.updater” to the Trash?"
            message: "It stops launching with your computer. You can put it back from the Trash and restart."
            confirmText: "Move to Trash"
        }
    }
    Component {
        id: pageComponent
        ProtectionView { width: 800; height: 600 }
    }
    SignalSpy { id: confirmedSpy; signalName: "confirmed" }
    SignalSpy { id: cancelledSpy; signalName: "cancelled" }

    function openDialog() {
        var dialog = createTemporaryObject(dialogComponent, this)
        confirmedSpy.clear()
        cancelledSpy.clear()
        confirmedSpy.target = dialog
        cancelledSpy.target = dialog
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_readsTheQuestionAndTheDetail() {
        var dialog = openDialog()
        compare(findChild(dialog.contentItem, "confirmTitle").text,
                "Move “com.example.updater” to the Trash?")
        compare(findChild(dialog.contentItem, "confirmMessage").text,
                "It stops launching with your computer. You can put it back from the Trash and restart.")
        compare(findChild(dialog.contentItem, "confirmButton").text, "Move to Trash")
        compare(findChild(dialog.contentItem, "cancelButton").text, "Cancel")
    }

    function test_moveToTrashConfirms() {
        var dialog = openDialog()
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        compare(confirmedSpy.count, 1)
        compare(cancelledSpy.count, 0)
        tryCompare(dialog, "visible", false)
    }

    function test_escapeAndCancelChangeNothing_data() {
        return [{ tag: "escape" }, { tag: "cancel" }, { tag: "return on cancel" }]
    }

    function test_escapeAndCancelChangeNothing(data) {
        var dialog = openDialog()
        if (data.tag === "escape") keyClick(Qt.Key_Escape)
        else if (data.tag === "cancel") mouseClick(findChild(dialog.contentItem, "cancelButton"))
        else keyClick(Qt.Key_Return)  // the cancel button has the focus
        tryCompare(cancelledSpy, "count", 1)
        compare(confirmedSpy.count, 0)
    }

    function test_fixedTextsNameTheComputer() {
        var page = createTemporaryObject(pageComponent, this)
        var intro = findChild(page, "protectionIntro")
        compare(intro.title, "A calm security check-up")
        compare(intro.message, "Looks at what launches with your computer, browser extensions, configuration "
                + "profiles and apps no identified developer signed — where computer adware actually "
                + "hides. Read-only until you choose.")
        compare(findChild(page, "checkingText").text, "Checking what starts with your computer…")
        compare(findChild(page, "defencesTitle").text, "Your computer's defences")
        compare(findChild(page, "healthTitle").text, "Health")
        compare(findChild(page, "holdingMemoryTitle").text, "Holding memory now")
        compare(findChild(page, "startupTitle").text, "Starts with your computer")
    }

    function test_rowButtonsNameWhatTheyDo() {
        TestHooks.giveProtectionReport()
        var page = createTemporaryObject(pageComponent, this)
        compare(findChild(page, "turnOnButton").contentItem.text, "Turn on in Settings")
        compare(findChild(page, "revealButton").help, "Show in Files")
        compare(findChild(page, "settingsButton").help, "Open in Settings")
        compare(findChild(page, "trashButton").help, "Move to Trash")
        compare(findChild(page, "launchFileButton").help, "Show the launch file in Files")
        var dialog = findChild(page, "trashConfirmation")
        compare(dialog.confirmText, "Move to Trash")
        TestHooks.reset()
    }
}
