import QtQuick
import QtTest
import Quillbay 1.0

// The move-to-Trash confirmation: its texts, the destructive button and every way out.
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
}
