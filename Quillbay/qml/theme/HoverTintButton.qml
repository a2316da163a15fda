import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillbay 1.0

// An icon button whose symbol takes `hoverTint` while the pointer is over it; `help` is its
// tooltip and its accessible name. The whole square reacts to clicks.
T.AbstractButton {
    id: control
    property string symbol: ""
    property color hoverTint: Theme.paper
    property string help: ""
    property real side: 36
    // The symbol's colour at rest: the tertiary text style.
    property color restColor: Theme.alpha(Theme.paper, 0.35)

    implicitWidth: side
    implicitHeight: side
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    ToolTip.visible: hovered && help.length > 0
    // The button's own name, a fixed text of ours.
    ToolTip.text: help
    ToolTip.delay: 600

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: control.symbol
            size: Math.round(control.side * 0.44)
            color: control.hovered ? control.hoverTint : control.restColor
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }

    background: Item {
        FocusRing {
            corner: 8
            visible: control.activeFocus
        }
    }
}
