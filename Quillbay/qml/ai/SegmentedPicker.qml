import QtQuick
import Quillbay 1.0

// A row of segments, one chosen; `label` names it for accessibility. Arrows move the choice.
FocusScope {
    id: picker
    property string label: ""
    property var segments: []
    property string current: ""
    signal picked(string segment)

    // Each segment's share of the width follows its label's length, so long labels fit.
    readonly property real letters: segments.reduce((sum, text) => sum + text.length + 6, 0)

    implicitHeight: 30
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    function step(by) {
        const at = segments.indexOf(current)
        const next = Math.max(0, Math.min(segments.length - 1, at + by))
        if (next !== at) picked(segments[next])
    }
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha("white", 0.05)
        border.color: Theme.hairline
        border.width: 1
    }
    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: picker.segments
            delegate: Rectangle {
                id: segment
                required property string modelData
                required property int index
                readonly property bool chosen: modelData === picker.current
                width: (picker.width - 4) * (modelData.length + 6) / Math.max(1, picker.letters)
                height: parent.height
                radius: height / 2
                color: chosen ? Theme.alpha(Theme.paper, 0.14) : "transparent"
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: chosen
                Accessible.onPressAction: picker.picked(modelData)
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    color: segment.chosen ? Theme.paper : Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("callout")
                    font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(segment.modelData)
                }
            }
        }
    }
    FocusRing {
        corner: picker.height / 2
    }
}
