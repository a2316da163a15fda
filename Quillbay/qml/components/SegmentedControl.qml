import QtQuick
import Quillbay 1.0

// A row of segments, one chosen. `segments` are the titles shown and `values` what each
// stands for (the titles themselves unless given); `current` is the chosen value and picking a
// segment emits picked(value). `label` names the row for accessibility.
// The control takes the keyboard focus as a whole and the arrows move the choice; with
// `focusEachSegment` every segment takes the focus itself, Space or Return picks it and the
// arrows move the focus on.
// Three looks: Outlined, a hairline capsule whose segments are as wide as their titles ask;
// Glass, a glass capsule of equal segments; Bare, equal segments with rounded fills, no frame.
FocusScope {
    id: control
    enum Look { Outlined, Glass, Bare }

    property int look: SegmentedControl.Outlined
    property string label: ""
    property var segments: []
    property var values: segments
    property string current: ""
    property bool focusEachSegment: false
    signal picked(string value)

    readonly property bool outlined: look === SegmentedControl.Outlined
    readonly property bool glass: look === SegmentedControl.Glass
    readonly property bool bare: look === SegmentedControl.Bare
    readonly property real inset: outlined ? 2 : glass ? 3 : 0
    // Outlined, each segment's share of the width follows its title's length, so long titles fit.
    readonly property real letters: segments.reduce((sum, text) => sum + text.length + 6, 0)

    implicitHeight: 30
    activeFocusOnTab: !focusEachSegment
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    function step(by: int) {
        const at = values.indexOf(current)
        const next = Math.max(0, Math.min(values.length - 1, at + by))
        if (next !== at) picked(values[next])
    }
    Keys.onLeftPressed: if (!focusEachSegment) step(-1)
    Keys.onRightPressed: if (!focusEachSegment) step(1)

    Rectangle {
        visible: control.outlined
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha("white", 0.05)
        border.color: Theme.hairline
        border.width: 1
    }
    Glass {
        visible: control.glass
        anchors.fill: parent
        radius: height / 2
        tint: null
        interactive: false
    }
    Row {
        anchors.fill: parent
        anchors.margins: control.inset
        Repeater {
            model: control.segments
            delegate: Item {
                id: segment
                required property string modelData
                required property int index
                readonly property string value: control.values[index]
                readonly property bool chosen: value === control.current
                width: (control.width - 2 * control.inset)
                       * (control.outlined ? (modelData.length + 6) / Math.max(1, control.letters)
                                           : 1 / Math.max(1, control.segments.length))
                height: parent.height
                activeFocusOnTab: control.focusEachSegment
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: !control.focusEachSegment && chosen
                Accessible.checkable: control.focusEachSegment
                Accessible.checked: control.focusEachSegment && chosen
                Accessible.onPressAction: control.picked(value)
                Keys.onSpacePressed: control.picked(value)
                Keys.onReturnPressed: control.picked(value)
                Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
                Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: control.bare ? 2 : 0
                    radius: control.bare ? 7 : height / 2
                    color: !segment.chosen ? "transparent"
                         : control.outlined ? Theme.alpha(Theme.paper, 0.14) : Theme.alpha("white", 0.16)
                }
                // Outlined, a title elides in its share; else it takes its own width.
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    width: control.outlined ? parent.width - 8 : implicitWidth
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    color: segment.chosen || control.bare ? Theme.paper
                         : Theme.alpha(Theme.paper, control.glass ? 0.65 : 0.6)
                    font.pixelSize: Theme.textSize(control.glass ? "body" : "callout")
                    font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: control.picked(segment.value)
                }
                FocusRing {
                    visible: control.focusEachSegment && segment.activeFocus
                    corner: 7
                }
            }
        }
    }
    FocusRing {
        visible: !control.focusEachSegment && control.activeFocus
        corner: control.height / 2
    }
}
