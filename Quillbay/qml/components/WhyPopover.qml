import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// "Why is this here?": the verdict, the project, the evidence and, for an item with a path,
// what is using it right now. Only displays.
Item {
    id: popover
    required property WhyPopoverModel content

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 36
    width: 380

    Accessible.role: Accessible.Pane
    Accessible.name: content.title

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 12

        Text {
            textFormat: Text.PlainText
            objectName: "whyTitle"
            text: popover.content.title
            color: Theme.paper
            font.pixelSize: Theme.textSize("headline")
            font.weight: Font.DemiBold
        }
        Row {
            objectName: "verdict"
            spacing: 6
            Symbol {
                name: popover.content.verdictSymbol
                size: 14
                color: popover.content.verdictColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: popover.content.verdict
                color: popover.content.verdictColor
                font.pixelSize: Theme.textSize("callout")
                font.weight: Font.DemiBold
                width: Math.min(implicitWidth, column.width - 20)
                wrapMode: Text.Wrap
            }
        }
        Row {
            objectName: "projectLine"
            visible: popover.content.hasProject
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: "Project"
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
            Text {
                textFormat: Text.PlainText
                text: popover.content.project
                color: Theme.paper
                font.pixelSize: Theme.textSize("callout")
            }
        }
        Column {
            objectName: "evidence"
            visible: popover.content.evidence.length > 0
            width: parent.width
            spacing: 6
            Repeater {
                model: popover.content.evidence
                delegate: Row {
                    required property string modelData
                    width: column.width
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: "•"
                        color: Theme.alpha(Theme.paper, 0.35)
                        font.pixelSize: Theme.textSize("callout")
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width - 16
                        text: parent.modelData
                        color: Theme.paper
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.textSize("callout")
                    }
                }
            }
        }
        Rectangle {
            objectName: "divider"
            visible: popover.content.showsDivider
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Row {
            objectName: "checkingRow"
            visible: popover.content.inUse === WhyPopoverModel.Checking
            spacing: 8
            BusyIndicator {
                width: 16
                height: 16
                running: parent.visible
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: popover.content.inUseText
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            objectName: "inUseLabel"
            visible: popover.content.inUse === WhyPopoverModel.Unused
                     || popover.content.inUse === WhyPopoverModel.Held
            spacing: 6
            Symbol {
                name: popover.content.inUseSymbol
                size: 13
                color: popover.content.inUse === WhyPopoverModel.Held ? Theme.amber : Theme.alpha(Theme.paper, 0.6)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: popover.content.inUseText
                color: popover.content.inUse === WhyPopoverModel.Held ? Theme.amber : Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
                font.weight: popover.content.inUse === WhyPopoverModel.Held ? Font.DemiBold : Font.Normal
            }
        }
        Repeater {
            objectName: "holderLines"
            model: popover.content.holderLines
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                width: column.width
                text: modelData
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.alpha(Theme.paper, 0.6)
                font.family: "monospace"
                font.pixelSize: Theme.textSize("caption")
            }
        }
    }
}
