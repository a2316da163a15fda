import QtQuick
import Quillbay 1.0

// Connecting Claude Code: the exact two hook entries that will be written for `cli`, how
// they are stored, what they record, and "Add hooks", which stays disabled while the tool
// lies where it may move (the warning then says so). Escape cancels, Return adds.
Item {
    id: sheet
    property string cli: ""
    property bool stable: false

    signal cancelled()
    signal added()

    objectName: "connectClaudeSheet"
    implicitWidth: 560
    implicitHeight: body.implicitHeight + 48
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: sheetTitle.text

    Keys.onEscapePressed: sheet.cancelled()
    Keys.onReturnPressed: if (sheetModel.addEnabled) sheet.added()
    Keys.onEnterPressed: if (sheetModel.addEnabled) sheet.added()

    ConnectSheetViewModel {
        id: sheetModel
        cli: sheet.cli
        stable: sheet.stable
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Column {
        id: body
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 14

        Text {
            id: sheetTitle
            textFormat: Text.PlainText
            objectName: "sheetTitle"
            text: "Connect Claude Code"
            color: Theme.paper
            font.pixelSize: Theme.textSize("title2")
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "introText"
            width: body.width
            text: "Quillbay will add these two hooks to **~/.claude/settings.json**. Everything else in "
                  + "the file stays; a dated backup is saved next to it first. Disconnect removes "
                  + "exactly these entries."
            // A fixed sentence of ours; the bold marks the file's name.
            textFormat: Text.MarkdownText
            color: Theme.paper
            font.pixelSize: Theme.textSize("body")
            wrapMode: Text.WordWrap
        }
        Item {
            width: body.width
            height: preview.implicitHeight + 24
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.25)
            }
            Column {
                id: preview
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                Repeater {
                    model: sheetModel.hooks
                    Column {
                        id: hookRow
                        required property string title
                        required property string command
                        width: preview.width
                        spacing: 3
                        Text {
                            textFormat: Text.PlainText
                            text: hookRow.title
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: Theme.textSize("caption")
                            font.weight: Font.DemiBold
                        }
                        TextEdit {
                            textFormat: TextEdit.PlainText
                            objectName: "hookCommand"
                            width: hookRow.width
                            text: hookRow.command
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            color: Theme.paper
                            selectionColor: Theme.alpha(Theme.mint, 0.35)
                            font.family: "monospace"
                            font.pixelSize: Theme.textSize("caption")
                            activeFocusOnTab: false
                            Accessible.role: Accessible.EditableText
                            Accessible.name: hookRow.title
                            Accessible.readOnly: true
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "storageNote"
                    width: preview.width
                    text: "Each is added as { \"hooks\": [{ \"type\": \"command\", \"command\": … }] } "
                          + "to that event's list."
                    color: Theme.alpha(Theme.paper, 0.4)
                    font.pixelSize: Theme.textSize("caption2")
                    wrapMode: Text.WordWrap
                }
            }
        }
        Caption {
            objectName: "privacyNote"
            width: body.width
            text: "The hooks run silently and never change what Claude Code does. They record the "
                  + "session id, folder, times, and which processes and temporary folders it used — "
                  + "on this computer only."
        }
        IconLabel {
            objectName: "unstableWarning"
            visible: sheetModel.showsWarning
            width: body.width
            symbol: "exclamationmark.triangle"
            text: "Install Quillbay first (cmake --install build) — the hooks point at this copy of "
                  + "quillbay-cli, which may move."
            color: Theme.amber
            fontSize: Theme.textSize("caption")
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            FormButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: sheet.cancelled()
            }
            FormButton {
                objectName: "addHooksButton"
                text: "Add hooks"
                prominent: true
                enabled: sheetModel.addEnabled
                onClicked: sheet.added()
            }
        }
    }
}
