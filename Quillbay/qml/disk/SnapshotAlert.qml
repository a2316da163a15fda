import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The confirmation before local snapshots are removed: a destructive "Remove" and
// "Cancel". Either closes it; Escape cancels.
Dialog {
    id: alert
    property string message: ""
    signal remove()

    objectName: "snapshotAlert"
    modal: true
    width: 420
    padding: 22
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: 16
        color: Theme.ink
        border.width: 1
        border.color: Theme.alpha("white", 0.14)
    }
    header: Text {
        textFormat: Text.PlainText
        leftPadding: 22
        rightPadding: 22
        topPadding: 22
        text: alert.title
        color: Theme.paper
        font.pixelSize: 15
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
    }
    contentItem: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title
        Accessible.description: alert.message
        text: alert.message
        color: Theme.alpha(Theme.paper, 0.7)
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 22
        bottomPadding: 22
        spacing: 10
        GlowButton {
            id: removeButton
            objectName: "removeButton"
            text: "Remove"
            tint: Theme.danger
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Remove"
            onClicked: { alert.remove(); alert.close() }
            Keys.onReturnPressed: { alert.remove(); alert.close() }
            FocusRing {
                anchors.fill: parent
                corner: height / 2
                visible: removeButton.activeFocus
            }
        }
        QuietButton {
            id: cancelButton
            objectName: "cancelButton"
            text: "Cancel"
            activeFocusOnTab: true
            focus: true
            Accessible.role: Accessible.Button
            Accessible.name: "Cancel"
            onClicked: alert.close()
            Keys.onReturnPressed: alert.close()
            FocusRing {
                anchors.fill: parent
                corner: height / 2
                visible: cancelButton.activeFocus
            }
        }
    }
}
