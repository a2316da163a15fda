import QtQuick
import Quillbay 1.0

// How full the disk is and how much is free, from the model's last reading; nothing at all
// without one.
Item {
    id: meter
    // The sidebar view model's meter.
    required property var reading
    readonly property color secondary: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.6)

    visible: reading.visible
    implicitHeight: visible ? column.implicitHeight + 28 : 0

    Surface {
        anchors.fill: parent
        corner: 18
        highlighted: false
        tint: Theme.accent
    }

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 9

        Item {
            width: parent.width
            height: Math.max(eyebrow.implicitHeight, percent.implicitHeight)
            Eyebrow {
                id: eyebrow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                objectName: "volumeName"
                // A long label gives way to the percentage.
                width: Math.min(implicitWidth, parent.width - percent.implicitWidth - 8)
                elide: Text.ElideRight
                text: Views.homeVolumeLabel()
            }
            Text {
                id: percent
                textFormat: Text.PlainText
                objectName: "percent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: meter.reading.percentText
                color: meter.secondary
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }

        ProportionBar {
            objectName: "bar"
            width: parent.width
            fraction: meter.reading.fraction
            color: meter.reading.caution ? Theme.caution : Theme.accent
        }

        Item {
            width: parent.width
            height: freeBytes.implicitHeight
            Text {
                id: freeBytes
                textFormat: Text.PlainText
                objectName: "free"
                text: meter.reading.freeText
                color: Theme.paper
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Text {
                textFormat: Text.PlainText
                anchors.left: freeBytes.right
                anchors.leftMargin: 4
                anchors.baseline: freeBytes.baseline
                text: "free"
                color: meter.secondary
                font.pixelSize: 12
            }
        }
    }
}
