import QtQuick
import Quillbay 1.0

// One group of identical files: its header with "Keep oldest", then one row per copy with
// its tick, folder, caption and Show in Files.
Surface {
    id: group
    required property DuplicatesViewModel duplicates
    required property int index
    required property string name
    required property string caption
    required property bool hasClones
    required property real reclaimable
    required property string firstPath
    required property RecordListModel copies
    property bool current: false

    objectName: "duplicateGroupRow"
    corner: 16
    tint: Theme.mint
    implicitHeight: column.implicitHeight + 28
    Accessible.role: Accessible.Grouping
    Accessible.name: name + ", " + caption
    Keys.onReturnPressed: group.duplicates.keepOldest(group.index)

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(40, titles.implicitHeight)
            FileIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                path: group.firstPath
            }
            Column {
                id: titles
                anchors.left: icon.right
                anchors.leftMargin: 12
                anchors.right: size.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: group.name
                    color: Theme.paper
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: group.caption
                    color: group.hasClones ? Theme.amber : Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                    elide: Text.ElideRight
                }
            }
            SizeText {
                id: size
                anchors.right: keep.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                bytes: group.reclaimable
                size: 19
                weight: Font.Light
            }
            QuietButton {
                id: keep
                objectName: "keepOldest"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Keep oldest"
                font.pixelSize: 12
                implicitHeight: 30
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Keep oldest"
                onClicked: group.duplicates.keepOldest(group.index)
                Keys.onReturnPressed: group.duplicates.keepOldest(group.index)
                Keys.onEnterPressed: group.duplicates.keepOldest(group.index)
                FocusRing {
                    anchors.fill: parent
                    corner: height / 2
                    visible: keep.activeFocus
                }
            }
        }

        Repeater {
            model: group.copies
            delegate: Item {
                id: copy
                required property string path
                required property string folder
                required property string caption
                required property bool ticked
                width: column.width
                height: 40
                Accessible.role: Accessible.ListItem
                Accessible.name: folder

                CheckCircle {
                    id: tick
                    objectName: "copyTick"
                    anchors.left: parent.left
                    anchors.leftMargin: -8
                    anchors.verticalCenter: parent.verticalCenter
                    selected: copy.ticked
                    tint: Theme.rose
                    label: "Move this copy to the Trash"
                    action: () => group.duplicates.toggle(copy.path)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: press()
                    Keys.onReturnPressed: press()
                    FocusRing {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        corner: 13
                        visible: tick.activeFocus
                    }
                }
                Column {
                    anchors.left: tick.right
                    anchors.leftMargin: -4
                    anchors.right: reveal.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: copy.folder
                        color: Theme.paper
                        font.pixelSize: 13
                        elide: Text.ElideMiddle
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "copyCaption"
                        width: parent.width
                        text: copy.caption
                        color: Theme.alpha(Theme.paper, 0.4)
                        font.pixelSize: Theme.textSize("caption2")
                        elide: Text.ElideRight
                    }
                }
                RevealButton {
                    id: reveal
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    side: 32
                    path: copy.path
                }
            }
        }
    }
    FocusRing {
        anchors.fill: parent
        corner: 16
        visible: group.current
    }
}
