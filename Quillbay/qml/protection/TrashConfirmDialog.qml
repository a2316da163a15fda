import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// Asks before a finding's file goes to the Trash: the question, what follows, Cancel and the
// destructive "Move to Trash". Escape and a click outside cancel.
Dialog {
    id: dialog
    property string heading: ""
    property string message: ""
    property string confirmText: ""

    signal confirmed()
    signal cancelled()

    modal: true
    focus: true
    width: 380
    anchors.centerIn: parent
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Any way out but the destructive button is a cancel.
    property bool accepting: false
    onAboutToShow: {
        accepting = false
        cancelButton.forceActiveFocus()
    }
    onClosed: if (!accepting) cancelled()

    background: Rectangle {
        radius: 14
        color: "#1d2725"
        border.width: 1
        border.color: Theme.alpha("white", 0.12)
    }

    Column {
        width: dialog.availableWidth
        spacing: 10
        Accessible.role: Accessible.AlertMessage
        Accessible.name: dialog.heading
        Text {
            textFormat: Text.PlainText
            objectName: "confirmTitle"
            width: dialog.availableWidth
            text: dialog.heading
            color: Theme.paper
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "confirmMessage"
            width: dialog.availableWidth
            text: dialog.message
            color: Theme.alpha(Theme.paper, 0.7)
            font.pixelSize: Theme.textSize("body")
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 6 }
        Row {
            anchors.right: parent.right
            spacing: 10
            QuietButton {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Keys.onReturnPressed: dialog.close()
                Keys.onEnterPressed: dialog.close()
                onClicked: dialog.close()
                FocusRing { corner: height / 2 }
            }
            GlowButton {
                id: confirmButton
                objectName: "confirmButton"
                text: dialog.confirmText
                tint: Theme.danger
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    dialog.accepting = true
                    dialog.close()
                    dialog.confirmed()
                }
                FocusRing { corner: height / 2 }
            }
        }
    }
}
