import QtQuick
import QtQuick.Templates as T
import Quillbay 1.0

// A secondary action's button: a translucent glass pill.
T.Button {
    id: control
    property bool fill: false

    readonly property var spring: Motion.spring(0.2, 0.7)

    font.pixelSize: 14
    font.weight: Font.Medium
    leftPadding: 18
    rightPadding: 18
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    width: fill && parent ? parent.width : implicitWidth

    scale: pressed ? 0.98 : 1
    Behavior on scale {
        NumberAnimation {
            duration: control.spring.duration
            easing.type: control.spring.type
            easing.overshoot: control.spring.overshoot
        }
    }

    // A symbol's name to show before the text, if any.
    property string symbol: ""

    // The content is built at once rather than deferred: its size follows the label's at
    // once (a Row would only catch up at the next polish).
    // qmllint disable deferred-property-id
    contentItem: Item {
        readonly property real symbolWidth: control.symbol !== "" ? glyph.implicitWidth + 6 : 0
        implicitWidth: symbolWidth + caption.implicitWidth
        implicitHeight: Math.max(glyph.implicitHeight, caption.implicitHeight)
        Symbol {
            id: glyph
            x: (parent.width - parent.implicitWidth) / 2
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol !== ""
            name: control.symbol
            size: 13
        }
        Text {
            id: caption
            textFormat: Text.PlainText
            x: (parent.width - parent.implicitWidth) / 2 + parent.symbolWidth
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: Theme.paper
            maximumLineCount: 1
        }
    }
    // qmllint enable deferred-property-id

    background: Glass {
        implicitHeight: 40
        radius: height / 2
        interactive: true
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.alpha("white", control.pressed ? 0.1 : 0.045)
        }
        GradientShape {
            anchors.fill: parent
            radius: -1
            filled: false
            lineWidth: 0.5
            stops: Theme.rim
        }
    }
}
