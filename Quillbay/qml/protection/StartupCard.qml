import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// What starts with the computer: how many items run and the memory they hold, then one
// line per item with what it costs now, six at a time unless all are asked for.
Column {
    id: card
    required property ProtectionViewModel viewModel

    spacing: 10
    Accessible.role: Accessible.Grouping
    Accessible.name: "Starts with your computer"

    Item {
        width: card.width
        height: Math.max(title.implicitHeight, summary.implicitHeight)
        Eyebrow {
            id: title
            objectName: "startupTitle"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "Starts with your computer"
        }
        Text {
            id: summary
            textFormat: Text.PlainText
            objectName: "startupSummary"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: card.viewModel.startupSummary
            color: Theme.alpha(Theme.paper, 0.4)
            font.pixelSize: Theme.textSize("caption")
        }
    }
    Item {
        width: card.width
        height: list.implicitHeight + 20
        Surface {
            anchors.fill: parent
            corner: 18
            tint: Theme.mint
        }
        Column {
            id: list
            x: 16
            y: 10
            width: parent.width - 32

            Repeater {
                model: card.viewModel.startupRows
                Column {
                    id: line
                    required property string processName
                    required property string detail
                    required property bool running
                    required property string usage
                    required property string launchFile
                    width: list.width
                    Accessible.role: Accessible.StaticText
                    Accessible.name: processName + ", " + usage

                    Item {
                        width: line.width
                        height: Math.max(names.implicitHeight, 28) + 14
                        Rectangle {
                            id: dot
                            anchors.verticalCenter: parent.verticalCenter
                            width: 7
                            height: 7
                            radius: 3.5
                            color: line.running ? Theme.mint : Theme.alpha(Theme.paper, 0.25)
                        }
                        Column {
                            id: names
                            x: dot.width + 12
                            width: usageText.x - 8 - x
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: line.processName
                                color: Theme.paper
                                font.pixelSize: Theme.textSize("callout")
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: line.detail
                                color: Theme.alpha(Theme.paper, 0.4)
                                font.pixelSize: Theme.textSize("caption")
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                        }
                        Text {
                            id: usageText
                            textFormat: Text.PlainText
                            anchors.right: reveal.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.usage
                            color: Theme.alpha(Theme.paper, line.running ? 0.6 : 0.4)
                            font.pixelSize: Theme.textSize("caption")
                            font.family: "DejaVu Sans"
                        }
                        RevealButton {
                            id: reveal
                            objectName: "launchFileButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            side: 28
                            path: line.launchFile
                            help: "Show the launch file in Files"
                            restColor: Theme.alpha(Theme.paper, 0.4)
                        }
                    }
                    Rectangle {
                        width: line.width
                        height: 1
                        color: Theme.hairline
                        opacity: 0.35
                    }
                }
            }
            T.AbstractButton {
                id: showAll
                objectName: "showAllButton"
                visible: card.viewModel.showsShowAll
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 8
                implicitWidth: implicitContentWidth
                implicitHeight: visible ? implicitContentHeight + topPadding : 0
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: card.viewModel.showAllTitle
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: card.viewModel.showAllStartup = !card.viewModel.showAllStartup
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: card.viewModel.showAllTitle
                    color: Theme.mint
                    font.pixelSize: Theme.textSize("caption")
                    font.weight: Font.Medium
                }
                FocusRing { corner: 4 }
            }
        }
    }
}
