import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The question mark at the end of a removable row. Pressing it asks for the item's
// attribution (from `source` and `key`, or the finding item named by `recipe` and `itemId`),
// opens the popover beside it and checks what holds `path` while it is open.
HoverTintButton {
    id: button
    property QtObject source: null
    property string key: ""
    property string recipe: ""
    property string itemId: ""
    property string path: ""
    readonly property alias whyModel: whyModelObject

    objectName: "whyButton"
    symbol: "questionmark.circle"
    help: "Why is this here?"
    restColor: Theme.alpha(Theme.paper, 0.6)
    implicitWidth: 30
    implicitHeight: 36
    side: 30
    Keys.onSpacePressed: button.clicked()

    onClicked: if (whyModelObject.reveal()) popup.open()

    FocusRing {
        corner: 8
    }

    WhyButtonModel {
        id: whyModelObject
        source: button.source
        key: button.key
        recipe: button.recipe
        itemId: button.itemId
        path: button.path
    }

    Popup {
        id: popup
        objectName: "whyPopup"
        // Beside the button, on its leading side, clear of the row's end.
        x: -width - 6
        y: Math.round((button.height - height) / 2)
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: whyModelObject.close()
        background: Rectangle {
            color: Theme.ink
            radius: 12
            border.color: Theme.hairline
            border.width: 1
        }
        // Made only while open: a list of hundreds of rows carries no popovers.
        contentItem: Loader {
            active: popup.visible
            sourceComponent: Component {
                WhyPopover {
                    content: whyModelObject.popover
                }
            }
        }
    }
}
