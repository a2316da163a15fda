import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbay 1.0

// The clean sheet's confirmation: "Tidy <size>?", one card per action (the first open),
// the reassurance lines, and Cancel beside Tidy.
Column {
    id: face
    required property CleanSheetViewModel sheet

    signal cancelled()
    signal confirmed()

    padding: 28
    spacing: 18

    component Reassurance: Row {
        id: reassurance
        property string symbol: ""
        property string text: ""
        spacing: 6
        width: 560 - 56
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Symbol {
            name: reassurance.symbol
            size: Theme.textSize("callout") + 1
            color: Theme.alpha(Theme.paper, 0.6)
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 26
            text: reassurance.text
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
            wrapMode: Text.Wrap
        }
    }

    Row {
        objectName: "confirmTitle"
        spacing: 8
        Accessible.role: Accessible.Heading
        Accessible.name: face.sheet.confirmTitle
        Text {
            textFormat: Text.PlainText
            text: "Tidy"
            color: Theme.paper
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Row {
            spacing: 1
            SizeText {
                bytes: face.sheet.totalBytes
                size: 26
                color: Theme.green
                weight: Font.Light
            }
            Text {
                textFormat: Text.PlainText
                text: "?"
                color: Theme.paper
                font.pixelSize: 26
                font.weight: Font.Bold
            }
        }
    }

    ScrollView {
        id: actionsScroll
        objectName: "actions"
        width: 560 - 56
        height: Math.min(380, actionsColumn.implicitHeight)
        ScrollBar.vertical.policy: actionsColumn.implicitHeight > 380 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        contentWidth: width
        clip: true

        Column {
            id: actionsColumn
            width: actionsScroll.width - 12
            spacing: 10
            Repeater {
                model: face.sheet.actions
                delegate: ActionCard {
                    required property int index
                    width: actionsColumn.width
                    open: index === 0
                }
            }
        }
    }

    Column {
        spacing: 6
        Reassurance {
            symbol: "checkmark.shield"
            text: "Only what's listed \u2014 anything you unticked stays, even inside a folder that's cleaned."
        }
        Reassurance {
            visible: face.sheet.trashText.length > 0
            symbol: "trash"
            text: face.sheet.trashText
        }
        Reassurance {
            symbol: "gauge.with.dots.needle.50percent"
            text: "Afterwards you'll see what was removed, what's in the Trash, and how the disk's free space changed."
        }
    }

    RowLayout {
        width: 560 - 56
        QuietButton {
            objectName: "cancelButton"
            text: "Cancel"
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: face.cancelled()
            FocusRing { corner: height / 2 }
        }
        Item { Layout.fillWidth: true }
        GlowButton {
            id: tidyButton
            objectName: "tidyButton"
            text: "Tidy"
            leftPadding: 18 + 8
            rightPadding: 18 + 8
            implicitHeight: 40
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: face.confirmed()
            contentItem: Row {
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "wind"
                    size: 15
                    color: Theme.ink
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: tidyButton.text
                    color: Theme.ink
                    font.pixelSize: Theme.textSize("headline")
                    font.weight: Font.DemiBold
                }
            }
            FocusRing { corner: height / 2 }
        }
    }
}
