import QtQuick
import Quillbay 1.0

// A segmented picker titled "View": one segment per tab title, the current one filled.
// Arrows move between segments; picking emits picked(title).
FocusScope {
    id: picker
    property var tabs: []
    property string current: ""
    signal picked(string title)

    objectName: "spaceTabPicker"
    width: 320
    height: 34
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: "View"

    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)

    function step(by: int) {
        const index = picker.tabs.indexOf(picker.current) + by
        if (index >= 0 && index < picker.tabs.length) picker.picked(picker.tabs[index])
    }

    Glass {
        anchors.fill: parent
        radius: height / 2
        tint: null
        interactive: false
    }
    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: picker.tabs
            delegate: Item {
                id: segment
                required property string modelData
                readonly property bool chosen: modelData === picker.current
                width: (picker.width - 6) / Math.max(picker.tabs.length, 1)
                height: picker.height - 6
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: chosen
                Accessible.onPressAction: picker.picked(segment.modelData)
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: segment.chosen ? Theme.alpha("white", 0.16) : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.chosen ? Theme.paper : Theme.alpha(Theme.paper, 0.65)
                    font.pixelSize: 13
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
        anchors.fill: parent
        corner: height / 2
        visible: picker.activeFocus
    }
}
