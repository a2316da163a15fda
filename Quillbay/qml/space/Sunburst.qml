import QtQuick
import Quillbay 1.0

// The map's chart: the painted rings of the shown folder, the middle label on an ink disc,
// hover and clicks. A click in the middle asks to go back, one on an arc to open it.
Item {
    id: chart
    // The page's adapter, which feeds the painted item and takes its requests.
    required property SpaceViewModel space

    objectName: "sunburst"
    activeFocusOnTab: true
    Accessible.role: Accessible.Chart
    Accessible.name: rings.accessibleName
    Keys.onEscapePressed: chart.space.back()
    Keys.onBackPressed: chart.space.back()

    readonly property var appearSpring: Motion.spring(0.85, 0.9)

    // The rings grow in when the chart comes on screen, as they do for every folder opened.
    Component.onCompleted: if (visible) replay.restart()
    onVisibleChanged: if (visible) replay.restart()

    SunburstItem {
        id: rings
        objectName: "sunburstRings"
        readonly property real side: Math.min(chart.width, chart.height)
        width: side
        height: side
        anchors.centerIn: parent
        Component.onCompleted: chart.space.attachChart(rings)
        onNodePathChanged: replay.restart()
        onBackRequested: chart.space.back()
        onOpenRequested: (path, hasChildren) => chart.space.open(path, hasChildren)

        NumberAnimation {
            id: replay
            target: rings
            property: "progress"
            from: 0.001
            to: 1
            duration: Accessibility.reduceMotion ? 0 : chart.appearSpring.duration
            easing.type: chart.appearSpring.type
            easing.overshoot: chart.appearSpring.overshoot
        }

        HoverHandler {
            onPointChanged: rings.hovered = hovered ? rings.pathAt(point.position.x, point.position.y) : ""
            onHoveredChanged: if (!hovered) rings.hovered = ""
        }
        TapHandler {
            onTapped: eventPoint => rings.tapAt(eventPoint.position.x, eventPoint.position.y)
        }

        Rectangle {
            id: disc
            anchors.centerIn: parent
            width: 2 * rings.innerRadius
            height: width
            radius: width / 2
            color: Theme.alpha(Theme.ink, 0.6)
            visible: rings.innerRadius > 0
        }
        Column {
            id: middle
            anchors.centerIn: parent
            width: 1.6 * rings.innerRadius
            spacing: 3
            // A chart smaller than the page was drawn for shrinks the label to its disc.
            scale: Math.min(1, width / Math.max(1, middleSize.implicitWidth),
                            1.5 * rings.innerRadius / Math.max(1, implicitHeight))
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: rings.centerTitle
                color: Theme.paper
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideMiddle
            }
            SizeText {
                id: middleSize
                anchors.horizontalCenter: parent.horizontalCenter
                bytes: rings.centerBytes
                size: 30
                weight: Font.Light
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: text.length > 0
                text: rings.centerCaption
                color: Theme.alpha(Theme.paper, rings.centerCaptionIsBack ? 0.4 : 0.6)
                font.pixelSize: Theme.textSize("caption")
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: rings.centerClearable.length > 0
                width: chip.implicitWidth + 16
                height: chip.implicitHeight + 6
                // In a small chart the chip shrinks to the middle disc's label width.
                scale: Math.min(1, parent.width / width)
                radius: height / 2
                color: Theme.alpha(Theme.mint, 0.15)
                Text {
                    id: chip
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: rings.centerClearable
                    color: Theme.mint
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    FocusRing {
        anchors.fill: rings
        corner: width / 2
        visible: chart.activeFocus
    }
}
