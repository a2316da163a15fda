import QtQuick
import QtQuick.Layouts
import Quillbay 1.0

// One finding as an expandable card, named by its recipe id: tick (or lock), icon, title
// with its safety, what it is or who blocks it, its size; open, the three explainers, the
// caveat, the Quit buttons of blocking applications and its items. Ticks and the open
// state are the model's, shared with every page that lists the finding.
Item {
    id: card
    property string findingId: ""
    readonly property FindingRowViewModel row: rowModel
    readonly property color tint: rowModel.safety === "review" ? Theme.caution : Theme.accent
    readonly property bool open: rowModel.expanded

    implicitHeight: column.implicitHeight
    clip: true

    FindingRowViewModel {
        id: rowModel
        findingId: card.findingId
    }

    Surface {
        anchors.fill: parent
        corner: 16
    }

    Column {
        id: column
        width: parent.width

        // The header: a click anywhere but the tick opens or closes the card.
        Item {
            id: header
            objectName: "findingHeader"
            width: parent.width
            height: Math.max(56, headerRow.implicitHeight + 12)
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: rowModel.title + ", " + rowModel.figure
            Accessible.description: rowModel.subtitle
            Accessible.onPressAction: rowModel.toggleExpanded()
            Keys.onSpacePressed: rowModel.toggleExpanded()
            Keys.onReturnPressed: rowModel.toggleExpanded()
            Keys.onEnterPressed: rowModel.toggleExpanded()

            MouseArea {
                anchors.fill: parent
                onClicked: rowModel.toggleExpanded()
            }
            FocusRing { corner: 16 }

            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.rightMargin: 8
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 4

                CheckCircle {
                    objectName: "findingCheck"
                    visible: rowModel.actionable
                    selected: rowModel.tickState === FindingRowViewModel.AllTicked ? true
                            : rowModel.tickState === FindingRowViewModel.NoneTicked ? false : null
                    tint: card.tint
                    label: rowModel.title
                    action: function() { rowModel.toggleFinding() }
                    activeFocusOnTab: visible
                    Keys.onSpacePressed: press()
                    Keys.onReturnPressed: press()
                    Keys.onEnterPressed: press()
                    FocusRing { corner: 22 }
                }
                Item {
                    visible: !rowModel.actionable
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Symbol {
                        anchors.centerIn: parent
                        name: "lock.fill"
                        size: 14
                        color: Theme.alpha(Theme.paper, 0.6)
                    }
                }
                IconTile {
                    symbol: rowModel.symbol
                    colors: Theme.categoryColors(rowModel.category)
                    size: 30
                    Layout.rightMargin: 8
                }
                Column {
                    id: titleColumn
                    Layout.fillWidth: true
                    spacing: 3
                    Row {
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            // A narrow window shortens the title rather than run it under the size.
                            width: Math.min(implicitWidth, titleColumn.width - badge.implicitWidth - 8)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: rowModel.title
                            color: Theme.paper
                            font.pixelSize: Theme.textSize("body")
                            font.weight: Font.DemiBold
                        }
                        SafetyBadge {
                            id: badge
                            anchors.verticalCenter: parent.verticalCenter
                            safety: rowModel.safety
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: rowModel.subtitle
                        color: rowModel.blocked ? Theme.caution : Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: Theme.textSize("callout")
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Item { Layout.preferredWidth: 12 }
                Column {
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        text: rowModel.figure
                        color: rowModel.allKept ? Theme.alpha(Theme.paper, 0.6) : Theme.paper
                        font.pixelSize: rowModel.allKept ? 15 : 19
                        font.weight: rowModel.allKept ? Font.Medium : Font.Light
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        text: rowModel.caption
                        color: Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: Theme.textSize("caption")
                    }
                }
                Item {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 44
                    Symbol {
                        anchors.centerIn: parent
                        name: "chevron.right"
                        size: 13
                        color: Theme.alpha(Theme.paper, 0.4)
                        rotation: card.open ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    }
                }
            }
        }

        // The details, while open.
        Loader {
            id: details
            objectName: "findingDetails"
            active: card.open
            visible: active
            width: parent.width
            sourceComponent: Item {
                implicitHeight: detailColumn.implicitHeight + 2 + 16
                opacity: 0
                Component.onCompleted: opacity = 1
                Behavior on opacity { NumberAnimation { duration: 200 } }

                Column {
                    id: detailColumn
                    x: 18
                    y: 2
                    width: parent.width - 36
                    spacing: 14

                    Row {
                        id: explainers
                        width: parent.width
                        spacing: 14
                        Repeater {
                            model: rowModel.explainers
                            delegate: Explainer {
                                required property string symbolName
                                required property string caption
                                required property string statement
                                required property bool accent
                                symbol: symbolName
                                title: caption
                                text: statement
                                width: (explainers.width - 28) / 3
                                tint: accent ? Theme.accent : Theme.alpha(Theme.paper, 0.6)
                            }
                        }
                    }
                    Row {
                        visible: rowModel.caveat.length > 0
                        width: parent.width
                        spacing: 6
                        Symbol {
                            name: "info.circle"
                            size: Theme.textSize("callout") + 1
                            color: Theme.caution
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width - 24
                            text: rowModel.caveat
                            color: Theme.caution
                            font.pixelSize: Theme.textSize("callout")
                            wrapMode: Text.Wrap
                        }
                    }
                    Row {
                        visible: rowModel.blocked
                        spacing: 8
                        Repeater {
                            model: rowModel.quitButtons
                            delegate: QuietButton {
                                required property string title
                                required property string bundleID
                                text: title
                                onClicked: rowModel.quitApp(bundleID)
                                Accessible.name: title
                                FocusRing { corner: height / 2 }
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Then rescan."
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: Theme.textSize("body")
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: itemColumn.implicitHeight
                        radius: 12
                        color: Theme.alpha(Theme.hairline, Theme.hairline.a * 0.5)
                        visible: rowModel.items.count > 0 || rowModel.moreText.length > 0

                        Column {
                            id: itemColumn
                            width: parent.width
                            Repeater {
                                model: rowModel.items
                                delegate: Column {
                                    id: line
                                    required property string key
                                    required property string label
                                    required property string detail
                                    required property string age
                                    required property string size
                                    required property string path
                                    required property bool ticked
                                    required property bool last
                                    width: itemColumn.width
                                    ItemRow {
                                        width: parent.width
                                        itemId: line.key
                                        label: line.label
                                        detail: line.detail
                                        age: line.age
                                        size: line.size
                                        path: line.path
                                        ticked: line.ticked
                                        tickEnabled: rowModel.actionable
                                        tint: card.tint
                                        whyRecipe: rowModel.whyRecipe
                                        onToggled: rowModel.toggleItem(line.key)
                                    }
                                    Rectangle {
                                        visible: !line.last
                                        x: 52
                                        width: parent.width - 52
                                        height: 1
                                        color: Theme.hairline
                                    }
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: rowModel.moreText.length > 0
                                padding: 10
                                text: rowModel.moreText
                                color: Theme.alpha(Theme.paper, 0.6)
                                font.pixelSize: Theme.textSize("caption")
                            }
                        }
                    }
                }
            }
        }
    }
}
