import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The confirmation before asking a process to quit: "Quit" acts, "Cancel" (Escape) does not.
Dialog {
    id: dialog
    property string message: ""
    signal confirmed()

    objectName: "quitDialog"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 420
    padding: 20
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: Theme.ink
        radius: 14
        border.color: Theme.hairline
    }
    header: Text {
        textFormat: Text.PlainText
        padding: 20
        bottomPadding: 0
        text: dialog.title
        color: Theme.paper
        font.pixelSize: Theme.textSize("title3")
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    contentItem: Text {
        textFormat: Text.PlainText
        objectName: "quitMessage"
        text: dialog.message
        color: Theme.alpha(Theme.paper, 0.7)
        wrapMode: Text.WrapAnywhere
        font.pixelSize: Theme.textSize("callout")
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 10
        QuietButton {
            objectName: "confirmQuit"
            text: "Quit"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            onClicked: {
                dialog.close()
                dialog.confirmed()
            }
            FocusRing { corner: height / 2 }
        }
        QuietButton {
            objectName: "cancelQuit"
            text: "Cancel"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            onClicked: dialog.close()
            FocusRing { corner: height / 2 }
        }
    }
}
