import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// The primary action's button: a glossy pill in the tint's gradient with a glow beneath.
T.Button {
    id: control
    property color tint: Theme.accent
    // Stretch to the width offered instead of hugging the label.
    property bool fill: false

    readonly property color endColor: Qt.colorEqual(tint, Theme.accent) ? Theme.gradientEnd
                                                                         : Theme.alpha(tint, tint.a * 0.8)
    readonly property var spring: Motion.spring(0.2, 0.7)

    font.pixelSize: 15
    font.weight: Font.DemiBold
    leftPadding: 22
    rightPadding: 22
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    width: fill && parent ? parent.width : implicitWidth

    opacity: enabled ? 1 : 0.45
    scale: pressed ? 0.97 : 1
    Behavior on scale {
        NumberAnimation {
            duration: control.spring.duration
            easing.type: control.spring.type
            easing.overshoot: control.spring.overshoot
        }
    }

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: Theme.ink
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        implicitHeight: 44
        GE.RectangularGlow {
            y: 8
            width: parent.width
            height: parent.height
            glowRadius: 11
            cornerRadius: height / 2 + glowRadius
            color: Theme.alpha(control.tint, !control.enabled ? 0 : control.pressed ? 0.15 : 0.4)
        }
        GradientShape {
            objectName: "glowFill"
            anchors.fill: parent
            radius: -1
            stops: [control.tint, control.endColor]
            start: Qt.point(0, 0.5)
            end: Qt.point(1, 0.5)
        }
    }

    // The gloss and the rim lie over the label too.
    GradientShape {
        anchors.fill: parent
        anchors.margins: 1
        z: 1
        radius: -1
        opacity: 0.6
        stops: [Theme.alpha("white", 0.38), Theme.alpha("white", 0)]
        end: Qt.point(0.5, 0.5)
    }
    GradientShape {
        anchors.fill: parent
        z: 1
        radius: -1
        filled: false
        lineWidth: 0.5
        stops: [Theme.alpha("white", 0.7), Theme.alpha("white", 0.08), Theme.alpha("white", 0.3)]
    }
}
