import QtQuick
import QtQuick.Window
import Quillbay 1.0

// "Coding sessions": whether Claude Code tells Quillbay about its sessions, the button that
// connects (through the sheet) or disconnects it, the outcome of the last try and how many
// sessions were recorded. Re-read each time the form comes on screen.
SettingsSection {
    id: section
    title: "Coding sessions"

    readonly property SessionSettingsViewModel sessions: SessionSettingsViewModel {}

    IconLabel {
        objectName: "connectedLabel"
        visible: section.sessions.connected
        symbol: "link"
        text: section.sessions.label
        color: Theme.mint
    }
    FormButton {
        objectName: "sessionsButton"
        text: section.sessions.button
        enabled: section.sessions.buttonEnabled
        onClicked: {
            if (section.sessions.connected) section.sessions.disconnectClaude()
            else section.sessions.confirming = true
        }
    }
    Caption {
        visible: !section.sessions.connected
        text: section.sessions.caption
    }
    Caption {
        objectName: "sessionsMessage"
        visible: text.length > 0
        text: section.sessions.message
    }
    Item {
        width: parent ? parent.width : 0
        height: recordedValue.implicitHeight
        Accessible.role: Accessible.StaticText
        Accessible.name: recordedTitle.text + ": " + section.sessions.recorded
        Text {
            id: recordedTitle
            textFormat: Text.PlainText
            objectName: "recordedTitle"
            text: "Recorded sessions"
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
        }
        Text {
            id: recordedValue
            textFormat: Text.PlainText
            objectName: "recordedValue"
            anchors.right: parent.right
            text: section.sessions.recorded
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
        }
    }

    Window {
        id: sheetWindow
        objectName: "connectSheetWindow"
        title: section.title
        flags: Qt.Dialog
        modality: Qt.WindowModal
        transientParent: section.Window.window
        width: 560
        height: sheetContent.implicitHeight
        color: Theme.ink
        visible: section.sessions.confirming
        onClosing: section.sessions.confirming = false

        ConnectClaudeSheet {
            id: sheetContent
            anchors.fill: parent
            cli: section.sessions.cliPath
            stable: section.sessions.stable
            onCancelled: section.sessions.confirming = false
            onAdded: section.sessions.connectClaude()
        }
        onVisibleChanged: if (visible) sheetContent.forceActiveFocus()
    }
}
