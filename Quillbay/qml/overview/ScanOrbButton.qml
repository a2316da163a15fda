import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as GE
import Quillbay 1.0

// The overview's round scan button: a short title on a glowing disc with two rings that
// ripple outwards, three times when it appears and up to forty times while a scan runs.
// While busy it dims a little and takes no clicks. Only the circle is the hit shape. Ctrl+R
// is the menu's: two equal shortcuts in one window would fire neither.
T.AbstractButton {
    id: orb
    property bool busy: false
    property bool reduceMotion: Accessibility.reduceMotion
    // The rings' end state; each ripple runs it from false to true.
    property real breathe: 0
    property int rippleCount: 0
    readonly property bool rippling: breathing.running

    // Emitted when a ripple of `repeats` repetitions starts.
    signal rippleStarted(int repeats)

    function ripple(repeats) {
        if (reduceMotion) return
        breathing.stop()
        breathe = 0
        breathing.loops = repeats
        breathing.start()
        rippleCount += 1
        rippleStarted(repeats)
    }

    implicitWidth: 88
    implicitHeight: 88
    hoverEnabled: !busy
    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus
    // The pointer reaches the button only inside the circle, and never while busy.
    containmentMask: QtObject {
        function contains(point: point): bool {
            if (orb.busy) return false
            var dx = point.x - orb.width / 2
            var dy = point.y - orb.height / 2
            return dx * dx + dy * dy <= (orb.width / 2) * (orb.width / 2)
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: busy ? "Scanning" : "Scan"
    Keys.onReturnPressed: if (!busy) clicked()
    Keys.onEnterPressed: if (!busy) clicked()

    // The scan's ripple ends with the scan: a hidden orb's rings would otherwise draw frames
    // for the rest of its forty rounds.
    onBusyChanged: {
        if (busy) {
            ripple(40)
        } else if (breathing.running) {
            breathing.stop()
            breathe = 1
        }
    }
    Component.onCompleted: ripple(3)

    NumberAnimation {
        id: breathing
        target: orb
        property: "breathe"
        from: 0
        to: 1
        duration: 2600
        easing.type: Easing.OutCubic
    }

    contentItem: Item {
        implicitWidth: 88
        implicitHeight: 88
    }

    // The layers lie on the button itself, so their ids need no immediate content item.
    Item {
        anchors.fill: parent

        // 1 and 2: the rings.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.gradientStart, 0.35)
            scale: 1 + 0.32 * orb.breathe
            opacity: 0.9 * (1 - orb.breathe)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.gradientStart, 0.25)
            scale: 0.98 + 0.18 * orb.breathe
            opacity: 0.7 - 0.6 * orb.breathe
        }
        // 3: the glow.
        GradientShape {
            anchors.centerIn: parent
            width: 120
            height: 120
            radius: -1
            radial: true
            innerRadius: 2
            outerRadius: 60
            stops: [Theme.alpha(Theme.gradientStart, 0.55), Theme.alpha(Theme.gradientEnd, 0.25),
                    "transparent"]
        }
        // 4: the disc with its shadow, sheen and rim.
        Item {
            anchors.fill: parent
            opacity: orb.busy ? 0.9 : 1

            GE.RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: -6
                glowRadius: 14
                spread: 0.1
                cornerRadius: width / 2 + glowRadius
                color: Theme.alpha(Theme.gradientStart, 0.4)
            }
            GradientShape {
                anchors.fill: parent
                radius: -1
                stops: [Theme.gradientStart, Theme.gradientEnd]
                start: Qt.point(0, 0)
                end: Qt.point(1, 1)
            }
            GradientShape {
                anchors.fill: parent
                anchors.margins: 3
                radius: -1
                stops: [Theme.alpha("white", 0.35), Theme.alpha("white", 0)]
                end: Qt.point(0.5, 0.5)
            }
            GradientShape {
                anchors.fill: parent
                radius: -1
                filled: false
                lineWidth: 0.8
                stops: [Theme.alpha("white", 0.5), Theme.alpha("white", 0.5)]
            }
        }
        // 5: the title.
        Text {
            textFormat: Text.PlainText
            objectName: "orbTitle"
            anchors.centerIn: parent
            text: orb.text
            color: Theme.ink
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }

    FocusRing { corner: 44 }
}
