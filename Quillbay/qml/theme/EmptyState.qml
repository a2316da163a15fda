import QtQuick
import Quillbay 1.0

// What a page shows when it has nothing: the sleeping fox on a soft glow with an orbit mark,
// a title, a message and, when actionTitle is set, one primary button that calls action.
Item {
    id: empty
    property string symbol: ""
    property string title: ""
    property string message: ""
    property string actionTitle: ""
    property var action: null
    // Where the sleeping fox sits (92 points); the mascot places itself here.
    readonly property alias foxSlot: fox

    implicitWidth: column.implicitWidth + 80
    implicitHeight: column.implicitHeight + 80

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(Math.min(parent.width - 80, 520), 0)
        spacing: 16

        Item {
            width: 200
            height: 200
            anchors.horizontalCenter: parent.horizontalCenter
            GradientShape {
                anchors.fill: parent
                ellipse: true
                radial: true
                innerRadius: 4
                outerRadius: 100
                stops: [Theme.alpha(Theme.gradientStart, 0.14), Theme.alpha(Theme.gradientStart, 0)]
            }
            OrbitMark {
                anchors.centerIn: parent
                width: 150
                height: 150
                trail: 0.18
            }
            Item {
                id: fox
                objectName: "foxSlot"
                anchors.centerIn: parent
                width: 92
                height: 92
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.title
            color: Theme.paper
            font.pixelSize: 30
            font.weight: Font.Light
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 440, column.width)
            text: empty.message
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.2 + 3
        }
        Item {
            visible: empty.actionTitle.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: button.width
            height: visible ? button.height + 8 : 0
            GlowButton {
                id: button
                objectName: "emptyStateAction"
                y: 8
                text: empty.actionTitle
                tint: Theme.accent
                onClicked: if (empty.action) empty.action.call(null)
            }
        }
    }
}
